#ifndef LUA_INTERRUPTEDEXCEPTION_H
#define LUA_INTERRUPTEDEXCEPTION_H

#include "lang/Throwable.h"

namespace lua {

// A script ended by a stop signal (SIGINT, SIGTERM): a stop, not an error.
// It derives from no error class (lang::Exception, lua::LuaException), so
// that no place that handles an error takes it: one that reports a script
// error and goes on, or rethrows it with what it was reading, lets it pass
// without a word; only a handler of every lang::Throwable sees it. It
// reaches the program's entry, which ends the run.
class InterruptedException : public lang::Throwable {
public:
  InterruptedException(const lang::Format& message) : lang::Throwable(message) {}
};

} // namespace lua

#endif
