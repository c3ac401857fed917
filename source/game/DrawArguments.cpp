#include "game/DrawArguments.h"

#include "game/Sprite.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"

namespace game {

DrawArguments::DrawArguments(lua::LuaState& state, int vertical, int horizontal)
    : anchors{vertical, horizontal} {
  lua::ArgumentValue values[4];
  count = lua::readArguments(state, "ssnn", values);
  set = values[0].string;
  setLength = values[0].length;
  name = values[1].string;
  nameLength = values[1].length;
  x = values[2].number;
  y = values[3].number;
  for (int i = 5; i <= 6 && i <= count; ++i)
    parseAnchor(state.toString(i), anchors);
}

} // namespace game
