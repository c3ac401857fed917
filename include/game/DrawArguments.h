#ifndef GAME_DRAWARGUMENTS_H
#define GAME_DRAWARGUMENTS_H

#include <cstddef>

namespace lua {
class LuaState;
}

namespace game {

// The arguments "name, name, x, y [, anchor [, anchor]]" that the script
// drawing functions share, read in that order from the calling script's
// stack. Each anchor keyword (see parseAnchor) sets its axis over the
// defaults; the count is every argument given, extra ones too. The two names
// are the interpreter's own bytes, valid while the call's arguments are on
// the stack, with the length of all their bytes; each names what its text
// up to the first 0 byte names.
struct DrawArguments {
  DrawArguments(lua::LuaState& state, int vertical, int horizontal);

  int count;
  size_t setLength; // declared before the names, whose reads fill them
  size_t nameLength;
  const char* set;
  const char* name;
  float x;
  float y;
  int anchors[2]; // vertical, horizontal
};

} // namespace game

#endif
