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

} // namespace lua

#endif
