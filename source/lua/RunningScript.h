#ifndef LUA_RUNNINGSCRIPT_H
#define LUA_RUNNINGSCRIPT_H

#include "lua.h"
#include "luaconf.h"

namespace lua {

class ResumedThreads;

// Marks the engine's outermost call into a script for the stop signals
// (SIGINT, SIGTERM), as the stand-alone interpreter does: a stop that
// arrives while the call runs has the thread that runs then (the call's, or
// a coroutine it resumed) raise the error "interrupted" at its next event,
// and at every one after it (a pcall in a loop cannot swallow it; an
// xpcall's handler is not called for it). The stop goes with the running
// thread: into a coroutine that is resumed, back to the resumer when it
// yields, returns or fails. When the call returns to the engine, which
// unwinds as from any script error, the threads' hooks are what their
// other requests ask again. Main thread only: the coroutines that other
// threads of the process resume meanwhile, in interpreters of their own,
// are not followed.
class RunningScript {
public:
  explicit RunningScript(lua_State* L);
  ~RunningScript();

  RunningScript(const RunningScript&) = delete;
  RunningScript& operator=(const RunningScript&) = delete;

  // Whether a stop has been taken in the marked call that runs now (on the
  // calling thread of the process).
  static bool interrupted();

  // The stop signals' listener (async-signal-safe): interrupts the marked
  // call; false when none runs.
  static bool interrupt();

  // Has L's interpreter tell when a coroutine starts and stops running
  // (luai_onresume), so that the stop follows the running thread, and its
  // coroutine.wrap leave the place of a stop and of a native's error as it
  // is (luai_isplaced). The coroutine functions stay the base library's.
  // resumed, the interpreter's own, must outlive it.
  static void trackCoroutines(lua_State* L, ResumedThreads& resumed);

private:
  lua_State* L_; // null inside an outer marked call
};

// The threads that ran when the coroutines of one interpreter that run now
// were resumed, innermost last (null: not followed). Resumes nest: each
// costs a C level, and the interpreter refuses one past LUAI_MAXCCALLS
// levels.
class ResumedThreads {
public:
  void push(lua_State* from) {
    if (count_ < MAX_RESUMED)
      threads_[count_] = from;
    ++count_;
  }
  lua_State* pop() {
    --count_;
    return count_ < MAX_RESUMED ? threads_[count_] : nullptr;
  }

private:
  static const int MAX_RESUMED = LUAI_MAXCCALLS + 1;
  lua_State* threads_[MAX_RESUMED];
  int count_ = 0;
};

} // namespace lua

#endif
