#ifndef GAME_DRAWARGUMENTS_H
#define GAME_DRAWARGUMENTS_H

namespace lua {
class LuaState;
}

namespace game {

// The arguments "name, name, x, y [, anchor [, anchor]]" that the script
// drawing functions share, read in that order from the calling script's
// stack. Each anchor keyword (see parseAnchor) sets its axis over the
// defaults; the count is every argument given, extra ones too. The two names
// are the interpreter's own bytes, valid while the call's arguments are on
// the stack; each is taken up to its first 0 byte.
struct DrawArguments {
  DrawArguments(lua::LuaState& state, int vertical, int horizontal);

  int count;
  const char* set;
  const char* name;
  float x;
  float y;
  int anchors[2]; // vertical, horizontal
};

} // namespace game

#endif
