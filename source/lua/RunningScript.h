#ifndef LUA_RUNNINGSCRIPT_H
#define LUA_RUNNINGSCRIPT_H

#include "lua.h"

namespace lua {

// Marks the engine's outermost call into a script for the stop signals
// (SIGINT, SIGTERM), as the stand-alone interpreter does: a stop that
// arrives while the call runs sets a hook that raises the error
// "interrupted" at the script's next instruction, and at every one after it
// (a pcall in a loop cannot swallow it), until the call returns to the
// engine, which unwinds as from any script error. The hook is cleared then.
// Main thread only.
class RunningScript {
public:
  explicit RunningScript(lua_State* L);
  ~RunningScript();

  RunningScript(const RunningScript&) = delete;
  RunningScript& operator=(const RunningScript&) = delete;

  // The stop signals' listener (async-signal-safe): interrupts the marked
  // call; false when none runs.
  static bool interrupt();

private:
  lua_State* L_; // null inside an outer marked call
};

} // namespace lua

#endif
