#ifndef LUA_LUAEXCEPTION_H
#define LUA_LUAEXCEPTION_H

#include "lang/Exception.h"

namespace lua {

// A script error, script compile error or failed type check on a Lua value.
class LuaException : public lang::Exception {
public:
  LuaException(const lang::Format& message) : lang::Exception(message) {}
};

[[noreturn]] void throwLuaException(LuaException e);

// e's message alone (no where), or its pattern when it does not format.
lang::String messageOf(const lang::Throwable& e);

// message without the call stack that a script error's message ends with
// ("\nCall stack:\n..." or " (call stack not available)").
lang::String withoutCallStack(const lang::String& message);

// The error of the engine's read of a script's table (a getter's type
// message) with where it read: the message, then ", in <table>" (the table
// that was read, as the scripts name it) and ", read by <reader>"; a part
// that is empty or null is left out. The place (where) is kept.
LuaException readError(const LuaException& e, const lang::String& table,
                       const char* reader = nullptr);

// f(), with a LuaException from it made a readError of table and reader.
template <class F>
auto readBy(const char* table, const char* reader, F f) -> decltype(f()) {
  try {
    return f();
  } catch (const LuaException& e) {
    throw readError(e, table, reader);
  }
}

} // namespace lua

#endif
