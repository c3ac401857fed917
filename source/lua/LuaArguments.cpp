#include "lua/LuaArguments.h"

#include <climits>
#include <cmath>

#include "lua/LuaState.h"
#include "StackSlots.h"

namespace lua {

int argumentCount(LuaState& state) { return lua_gettop(state.lua()); }

// Arguments of the right type are read in place; the rest take the
// state's checked reads, which throw.
int readArguments(LuaState& state, const char* kinds, ArgumentValue* values) {
  lua_State* L = state.lua();
  for (int i = 0; kinds[i]; ++i) {
    const TValue* slot = argumentSlot(L, i + 1);
    ArgumentValue& value = values[i];
    if (kinds[i] == 's') {
      if (slot && ttisstring(slot)) {
        value.string = svalue(slot);
        value.length = tsvalue(slot)->len;
      } else {
        value.string = state.toString(i + 1, &value.length);
      }
    } else if (slot && ttisnumber(slot)) {
      value.number = nvalue(slot);
    } else {
      value.number = state.toNumber(i + 1);
    }
  }
  return static_cast<int>(L->top - L->base);
}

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
  if (std::isnan(value))
    return 0;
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
