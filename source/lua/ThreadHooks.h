#ifndef LUA_THREADHOOKS_H
#define LUA_THREADHOOKS_H

#include "lua.h"

namespace lua {

// The one setter of the interpreter's hooks (a thread has one). Each client
// asks for what it needs of a thread's hook; the hook set serves all of the
// requests at once:
//   calls  call and return events go to a function (the profiler's); the
//          threads a thread creates meanwhile inherit them, since the
//          interpreter copies the creator's hook;
//   limit  a function runs once a count of instructions has run (the bound
//          of a data chunk), for the length of a scope;
//   stop   every event of one thread, the running one, goes to a function
//          that raises an error (a stop signal), so that no pcall in a loop
//          swallows it. While any limit runs the stop waits for its end.
// Main thread only; stop() also from a signal handler on it.
namespace hooks {

// Call and return events of L go to onCall; null: no more.
void setCallHook(lua_State* L, lua_Hook onCall);

// atLimit runs once count instructions have run in L (and again each count
// after), for the length of the scope. Scopes nest.
class CountLimit {
public:
  CountLimit(lua_State* L, int count, lua_Hook atLimit);
  ~CountLimit();

  CountLimit(const CountLimit&) = delete;
  CountLimit& operator=(const CountLimit&) = delete;

private:
  lua_State* L_;
  int outerCount_; // the limit of the scope around this one, if any
  lua_Hook outerAtLimit_;
};

// Every event of L goes to onStop from now on. Async-signal-safe; the first
// stop only (no thread has one).
void stop(lua_State* L, lua_Hook onStop);
// The stop goes over to L, the thread that runs now.
void moveStop(lua_State* L);
// No thread has the stop any more; its thread gets back what its other
// requests ask.
void endStop();

} // namespace hooks

} // namespace lua

#endif
