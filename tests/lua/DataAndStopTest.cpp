// Scripts stopped by a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "ScriptTestSupport.h"
#include "lauxlib.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/StopSignals.h"
#include "support/MemoryStreams.h"

using scripttest::luaError;
using scripttest::run;

namespace {

class DataAndStop : public ::testing::Test {
protected:
  lua::LuaState state;
};

int countCalls(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + 1);
  return 1;
}

// A stop signal while a script runs raises "interrupted" in it, also where
// the script catches errors, and the interpreter stays usable; the stop is
// taken, so the signal's default action does not end the process.
TEST_F(DataAndStop, AStopSignalInterruptsTheRunningScript) {
  platform::catchStopSignals();
  lua_State* L = state.lua();
  lua::LuaTable env(&state);
  state.pushTable(&env);
  lua_pushcfunction(L, [](lua_State*) -> int {
    std::raise(SIGTERM);
    return 0;
  });
  lua_setfield(L, -2, "stop");
  lua_pushcfunction(L, countCalls);
  lua_setfield(L, -2, "count");
  lua_getglobal(L, "pcall");
  lua_setfield(L, -2, "pcall");
  lua_pop(L, 1);
  const char* const loops[] = {
      "stop() while true do end",
      "stop() while true do pcall(function() while true do end end) end",
      "local n = 0 while true do n = count(n) if n == 1000 then stop() end end",
  };
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    std::string error = luaError([&] { run(env, loop); });
    EXPECT_EQ(error, "[string \"test.lua\"]:1: interrupted (call stack not available)");
    EXPECT_EQ(lua_gethook(L), nullptr);
    run(env, "n = 0 for i = 1, 1000 do n = n + 1 end");
    EXPECT_EQ(env.getNumber("n"), 1000.f);
  }
  EXPECT_TRUE(platform::stopRequested());
}

} // namespace
