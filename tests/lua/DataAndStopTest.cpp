// Chunks run as data (per-user files) and scripts stopped by a signal.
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

const int LIMIT = 1000000;

class DataAndStop : public ::testing::Test {
protected:
  // The error of text run as data, "(no exception)" when it loads.
  std::string dataError(const std::string& text) {
    lua::LuaTable data(&state);
    support::MemoryInputStream in("settings.lua", text);
    return luaError([&] { data.compileSource(in, LIMIT); });
  }

  lua::LuaState state;
};

int countCalls(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + 1);
  return 1;
}

void countHook(lua_State*, lua_Debug*) {}

// Data reaches no library function: the strings' methods are out of reach
// while it runs (a pattern that backtracks would hold the start for hours),
// and back for scripts afterwards, as is the hook that was set before.
TEST_F(DataAndStop, DataReachesNoStringMethods) {
  const struct {
    const char* what;
    std::string text;
    const char* error; // in the message; null: loads
  } cases[] = {
      {"a string method", "x = (\"a\"):rep(3)", "attempt to index a string value"},
      // 100 bytes; each two more characters triple the time where it runs.
      {"a pattern that backtracks",
       "volume = 1 local s = (\"a\"):rep(40) local p = (\"a?\"):rep(40) .. s ok = s:find(p)",
       "attempt to index a string value"},
      {"a method through a local", "local s = \"abc\" n = s.len", "attempt to index local 's'"},
      {"a loop", "while true do end", "settings.lua: more than 1000000 instructions"},
      {"plain data", "volume = 0.5 name = \"a\" .. \"b\" list = {1, 2, {x = 3}}", nullptr},
  };
  lua_sethook(state.lua(), countHook, LUA_MASKCOUNT, 77);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = dataError(c.text);
    if (c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
      EXPECT_EQ(error, "(no exception)");
    EXPECT_EQ(lua_gethook(state.lua()), countHook);
    EXPECT_EQ(lua_gethookcount(state.lua()), 77);
    lua::LuaTable script(&state);
    run(script, "x = (\"a\"):rep(3)");
    EXPECT_EQ(scripttest::text(script.getString("x")), "aaa");
  }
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
