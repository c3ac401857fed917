/*
 * Wraps one registry text through TextWrapper, gathers the lines natively, then copies them into a
 * Lua table.
 */
#include "texts/ClippedText.h"

#include "game/Resources.h"
#include "lua/LuaTable.h"
#include "texts/TextWrapper.h"

void clipText(game::Resources& resources, const lang::String& set, const lang::String& id,
              float maxWidth, lua::LuaTable& clippedText) {
  // A copy: the registry's reference may not outlive a font call.
  const lang::String text = resources.getString(set, id);
  lang::Array<lang::String> lines;
  // Every write to clippedText comes after this call, so a throw here leaves it untouched.
  const int widest = TextWrapper::wrap(resources, text, maxWidth, &lines);
  lua::LuaTable table(clippedText.state());
  for (int i = 0; i < lines.size(); ++i)
    table.setString(i + 1, lines[i]);
  clippedText.setNumber("widestLine", float(widest));
  clippedText.setTable("lines", &table);
}
