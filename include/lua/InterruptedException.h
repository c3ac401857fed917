#ifndef LUA_INTERRUPTEDEXCEPTION_H
#define LUA_INTERRUPTEDEXCEPTION_H

#include "lua/LuaException.h"

namespace lua {

// A script ended by a stop signal (SIGINT, SIGTERM): a stop, not a script
// error. The places that report a script error and go on let it pass, so
// that it reaches the program's entry, which ends the run.
class InterruptedException : public LuaException {
public:
  InterruptedException(const lang::Format& message) : LuaException(message) {}
};

} // namespace lua

#endif
