/*
 * Reads the Lua arguments shared by the draw functions: two strings, a position and up to two
 * anchor keywords that override the caller's defaults.
 */
#include "game/DrawArguments.h"

#include "game/Sprite.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"

namespace game {

DrawArguments::DrawArguments(lua::LuaState& state, int vertical, int horizontal)
    : count(lua::argumentCount(state)), set(state.toString(1, &setLength)),
      name(state.toString(2, &nameLength)), x(state.toNumber(3)), y(state.toNumber(4)),
      anchors{vertical, horizontal} {
  // parseAnchor gets the whole array, so the loop ties neither argument to a slot.
  for (int i = 5; i <= 6 && i <= count; ++i)
    parseAnchor(state.toString(i), anchors);
}

} // namespace game
