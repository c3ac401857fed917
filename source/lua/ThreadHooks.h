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
//   count  every count instructions of a thread, its function is called
//          (the bound of a data load);
//   stop   every event of one thread, the running one, goes to a function
//          that raises an error (a stop signal), so that no pcall in a loop
//          swallows it.
// Main thread only; stop() also from a signal handler on it.
namespace hooks {

// Call and return events of L go to onCall; null: no more.
void setCallHook(lua_State* L, lua_Hook onCall);

// Every count instructions that L runs, onCount is called; null: no more.
void setCountHook(lua_State* L, lua_Hook onCount, int count);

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
