// Script errors: the call-stack text, the error handler, and the one place
// where engine exceptions become script errors and back, and where the
// garbage of a script that ran out of memory is collected.
#include "lua/LuaState.h"

#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lauxlib.h"
#include "lua/LuaException.h"
#include "LuaInternals.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace lua {

namespace {

const int ERROR_TEXT_SIZE = 2000;
const char kNoCallStack[] = " (call stack not available)";

// Key of the registry entry that holds the main thread.
char kMainThreadKey;

// The value at the top of L's stack (at most 1999 bytes of it) and either
// L's call stack or the note that there is none, into buffer[2000].
void errorText(lua_State* L, char* buffer, bool withStack) {
  std::memset(buffer, 0, ERROR_TEXT_SIZE);
  int type = lua_gettop(L) > 0 ? lua_type(L, -1) : LUA_TNONE;
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    lua_pushvalue(L, -1);
    appendText(lua_tostring(L, -1), buffer, ERROR_TEXT_SIZE);
    lua_pop(L, 1);
  } else {
    char note[64];
    std::snprintf(note, sizeof note, "(error object of type %s)", LuaState::getTypeName(type));
    appendText(note, buffer, ERROR_TEXT_SIZE);
  }
  if (withStack)
    LuaState::getCallStack(buffer, ERROR_TEXT_SIZE, L);
  else
    appendText(kNoCallStack, buffer, ERROR_TEXT_SIZE);
}

} // namespace

bool appendText(const char* text, char* buffer, int size) {
  if (size <= 0)
    return false;
  int n = static_cast<int>(strnlen(buffer, static_cast<size_t>(size - 1)));
  while (*text && n < size - 1)
    buffer[n++] = *text++;
  buffer[n] = 0;
  return *text == 0;
}

bool LuaState::getCallStack(char* buffer, int size, lua_State* L) {
  int lines = 0;
  lua_Debug ar;
  for (int level = 1; level <= 10; ++level) {
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "Snl", &ar))
      break;
    if (lines == 0)
      appendText("\nCall stack:\n", buffer, size);
    char line[512];
    std::snprintf(line, sizeof line, "%s(%i)\n", ar.source ? ar.source : "?", ar.currentline);
    appendText(line, buffer, size);
    ++lines;
  }
  return lines > 0 ? appendText("(end)\n", buffer, size) : appendText(kNoCallStack, buffer, size);
}

void LuaState::handleError(lua_State* L) {
  char text[ERROR_TEXT_SIZE];
  errorText(L, text, true);
  throw LuaException(lang::Format("{0}", text));
}

LuaState* LuaState::getCallContext(lua_State* L, MethodBinding* binding) {
  lua_pushlightuserdata(L, L);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_islightuserdata(L, -1)) {
    // A coroutine: only the main thread is registered.
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &kMainThreadKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawget(L, LUA_REGISTRYINDEX);
  }
  LuaState* state = static_cast<LuaState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (binding) {
    binding->object = lua_touserdata(L, lua_upvalueindex(1));
    binding->method = lua_touserdata(L, lua_upvalueindex(2));
    binding->methodSize = static_cast<int>(lua_objlen(L, lua_upvalueindex(2)));
  }
  return state;
}

LuaState& LuaState::nativeState(lua_State* L) {
  LuaState* state = getCallContext(L, nullptr);
  if (!state) {
    lua_pushstring(L, "native function called without its interpreter state");
    lua_error(L);
  }
  return *state;
}

// The engine's own errors name the script line that called the native
// function, in the box and the log (a Throwable's where), as Lua's library
// errors do; the script's pcall gets the message alone. What comes out of
// a script through a native function (a nested call) is not placed again:
// an engine error keeps its inner place, a script's error its own text.
void LuaState::raiseError(lua_State* L, std::exception_ptr error) {
  lang::String text;
  try {
    std::rethrow_exception(error);
  } catch (lang::Throwable& e) {
    text = messageOf(e);
    if (e.where().empty() && error != scriptError_) {
      pushScriptPlace(L);
      e.setWhere(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  } catch (const std::exception& e) {
    text = e.what();
  }
  raise(L, error, text);
}

void LuaState::pushScriptPlace(lua_State* L) {
  lua_Debug ar;
  int level = 0;
  for (; lua_getstack(L, level, &ar); ++level)
    if (lua_getinfo(L, "l", &ar) && ar.currentline > 0)
      break;
  luaL_where(L, level);
}

bool LuaState::isNativeError(lua_State* L, int index) {
  LuaState* state = getCallContext(L, nullptr);
  size_t length = 0;
  const char* value = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
  return state && state->pendingError_ && value &&
         length == static_cast<size_t>(state->pendingText_.length()) &&
         std::memcmp(value, state->pendingText_.c_str(), length) == 0;
}

void LuaState::raise(lua_State* L, std::exception_ptr error, const lang::String& text) {
  pendingError_ = error;
  pendingText_ = text;
  lua_pushlstring(L, text.c_str(), static_cast<size_t>(text.length()));
  lua_error(L);
  std::terminate(); // lua_error does not return
}

// Protected, and never inside itself (a finalizer that calls a native that
// fails). Near the bound the collection may be refused blocks of its own
// (the string table's shrink, a finalizer's): it ends all the same, and
// what it was refused is no refusal of the script's.
void LuaState::collectAfterRefusal(lua_State* L) {
  if (collecting_ || !heap_.takeRefusal())
    return;
  collecting_ = true;
  protectedCollection(L);
  releaseConcatBuffer(L);
  heap_.takeRefusal();
  collecting_ = false;
}

void LuaState::rethrowError(lua_State* L, int status, bool withStack) {
  if (isNativeError(L, -1)) {
    scriptError_ = pendingError_;
    pendingError_ = nullptr;
    std::rethrow_exception(scriptError_);
  }
  pendingError_ = nullptr;
  if (status != LUA_ERRRUN && status != LUA_ERRSYNTAX && status != LUA_ERRMEM &&
      status != LUA_ERRERR && status != 0) {
    // A native function outside callNative threw: the interpreter keeps no error value.
    lua_pushstring(L, "unknown exception in a native function");
  }
  char text[ERROR_TEXT_SIZE];
  errorText(L, text, withStack);
  scriptError_ = std::make_exception_ptr(LuaException(lang::Format("{0}", text)));
  std::rethrow_exception(scriptError_);
}

// Runs inside the interpreter's throw, perhaps in the middle of a
// collection step: collects nothing. A refusal that brought it here is
// collected before the next script runs (protectedCall).
int LuaState::panic(lua_State* L) {
  LuaState* state = getCallContext(L, nullptr);
  if (!state)
    handleError(L);
  state->rethrowError(L, 0, true);
}

// error(message [, level]): the message is the first argument; the level is
// not used, for no position is put before the message.
int LuaState::errorFunction(lua_State* L) {
  LuaState& owner = nativeState(L);
  if (lua_gettop(L) > 1)
    lua_settop(L, 1);
  char text[ERROR_TEXT_SIZE];
  errorText(L, text, true);
  owner.raise(L, std::make_exception_ptr(LuaException(lang::Format("{0}", text))), text);
}

void LuaState::registerMainThread() {
  lua_pushlightuserdata(L_, &kMainThreadKey);
  lua_pushlightuserdata(L_, main_);
  lua_rawset(L_, LUA_REGISTRYINDEX);
}

} // namespace lua
