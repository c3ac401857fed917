#ifndef LUA_PROFILER_H
#define LUA_PROFILER_H

#include "lua.h"

namespace lua {

// The name under which the profiler's table is published.
constexpr const char* PROFILER_LIBRARY = "profiler";

// Opens the call-time profiler as the global table "profiler":
//   profiler.start([name])  starts timing calls of the calling thread (and of
//                           coroutines it creates); returns true
//   profiler.pause()        suspends timing; profiler.resume() continues it
//   profiler.stop()         ends the timing (from any thread), writes
//                           "lprof_<name>.out" in the working folder and
//                           returns true
// name defaults to "lua" and may not hold a path separator. Misuse (stop
// without start, start twice, a bad name, an unwritable file) returns nil and
// an error text. The file has a header line and then one tab-separated line
// per function: stack level, file where defined, function name, line defined,
// current line, local time, total time (seconds).
int openProfiler(lua_State* L);

} // namespace lua

#endif
