/*
 * Reads a native call's arguments through LuaState and pushes its results. The opt functions use
 * their fallback only when the index lies past the last argument, so a nil passed explicitly still
 * goes through the LuaState conversion.
 */
#include "lua/LuaArguments.h"

#include <climits>
#include <cmath>

#include "lua/LuaState.h"

namespace lua {

int argumentCount(LuaState& state) { return lua_gettop(state.lua()); }

lang::String stringArgument(LuaState& state, int index) {
  lang::String s;
  state.toString(index, s);
  return s;
}

float optNumber(LuaState& state, int index, float fallback) {
  return index > argumentCount(state) ? fallback : state.toNumber(index);
}

bool optBoolean(LuaState& state, int index, bool fallback) {
  return index > argumentCount(state) ? fallback : state.toBoolean(index);
}

lang::String optString(LuaState& state, int index, const lang::String& fallback) {
  return index > argumentCount(state) ? fallback : stringArgument(state, index);
}

int truncateToInt(float value) {
  // NaN fails both comparisons below, and casting it to int is undefined, so it must leave first.
  if (std::isnan(value))
    return 0;
  // The limit is 2^31, which a float holds exactly; INT_MAX itself would round up to it.
  if (value >= 2147483648.f)
    return INT_MAX;
  if (value <= -2147483648.f)
    return INT_MIN;
  return static_cast<int>(value);
}

void pushNumber(LuaState& state, float value) { lua_pushnumber(state.lua(), value); }

void pushNumber(LuaState& state, int value) { lua_pushnumber(state.lua(), value); }

void pushBoolean(LuaState& state, bool value) { lua_pushboolean(state.lua(), value ? 1 : 0); }

void pushString(LuaState& state, const lang::String& value) { pushString(state.lua(), value); }

} // namespace lua
