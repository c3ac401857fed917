#ifndef LUA_LUAARGUMENTS_H
#define LUA_LUAARGUMENTS_H

#include "lang/String.h"

#include <cstddef>

namespace lua {

class LuaState;

// Reading the arguments and pushing the results of a native function called
// from a script (a raw member registered with LuaObject::registerRawMethod).
// Reads check the type (no conversion between types) and throw the state's
// type message.

// The number of arguments on the calling thread's stack.
int argumentCount(LuaState& state);

// One argument read by readArguments: a string's bytes (valid while the
// argument is on the stack) with the length of all of them, or a number.
struct ArgumentValue {
  const char* string;
  size_t length;
  float number;
};

// Reads the leading arguments in order, one per letter of kinds: 's' a
// string, 'n' a number, each checked as LuaState::toString and toNumber check
// it (the first of the wrong type throws). Returns the argument count.
int readArguments(LuaState& state, const char* kinds, ArgumentValue* values);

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
