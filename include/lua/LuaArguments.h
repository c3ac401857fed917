#ifndef LUA_LUAARGUMENTS_H
#define LUA_LUAARGUMENTS_H

#include "lang/String.h"

namespace lua {

class LuaState;

// Reading the arguments and pushing the results of a native function called
// from a script (a raw member registered with LuaObject::registerRawMethod).
// Reads check the type (no conversion between types) and throw the state's
// type message.

// The number of arguments on the calling thread's stack.
int argumentCount(LuaState& state);

// The string at index, up to its first 0 byte.
lang::String stringArgument(LuaState& state, int index);

// The argument at index, or fallback when fewer arguments were given; a
// present argument of another type fails its check.
float optNumber(LuaState& state, int index, float fallback);
bool optBoolean(LuaState& state, int index, bool fallback);
lang::String optString(LuaState& state, int index, const lang::String& fallback);

// A script number truncated toward zero into the int range (NaN gives 0): how
// script numbers become pixel, track, voice and configuration values.
int truncateToInt(float value);

// Results, pushed on the calling thread's stack.
void pushNumber(LuaState& state, float value);
// The int exactly (an int is a double without rounding).
void pushNumber(LuaState& state, int value);
void pushBoolean(LuaState& state, bool value);
void pushString(LuaState& state, const lang::String& value);

} // namespace lua

#endif
