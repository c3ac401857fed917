#ifndef APP_TEXTS_CLIPPEDTEXT_H
#define APP_TEXTS_CLIPPEDTEXT_H

#include "lang/String.h"

namespace game {
class Resources;
}
namespace lua {
class LuaTable;
}

// Wraps the text id of the text-group set (the registry's getString: id
// itself for an unknown set) with the current font into lines narrower
// than maxWidth, and leaves them in clippedText: "lines" a new table of the
// lines as strings at 1 to n, "widestLine" the widest one's width. Throws
// the registry's "No font is set while trying to get string width"
// without a font; clippedText is then left as it was.
void clipText(game::Resources& resources, const lang::String& set, const lang::String& id,
              float maxWidth, lua::LuaTable& clippedText);

#endif
