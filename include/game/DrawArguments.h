#ifndef GAME_DRAWARGUMENTS_H
#define GAME_DRAWARGUMENTS_H

#include "lang/String.h"

namespace lua {
class LuaState;
}

namespace game {

// The arguments "name, name, x, y [, anchor [, anchor]]" that the script
// drawing functions share, read in that order from the calling script's
// stack. Each anchor keyword (see parseAnchor) sets its axis over the
// defaults; the count is every argument given, extra ones too.
struct DrawArguments {
  DrawArguments(lua::LuaState& state, int vertical, int horizontal);

  int count;
  lang::String set;
  lang::String name;
  float x;
  float y;
  int anchors[2]; // vertical, horizontal
};

} // namespace game

#endif
