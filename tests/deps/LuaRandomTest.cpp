// The interpreter's math.random and math.randomseed use the engine's run-time
// generator: one sequence for scripts and engine, checked against the model in
// tools/crt_rand.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "platform/Rand.h"
#include "support/Tools.h"

namespace {

class LuaRandom : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
  }
  void TearDown() override {
    lua_close(L);
    platform::crtSrand(1);
  }

  // Runs chunk, which must succeed, and gives back all its results.
  std::vector<double> run(const char* chunk) {
    std::vector<double> results;
    const int top = lua_gettop(L);
    EXPECT_EQ(luaL_loadstring(L, chunk), 0) << chunk;
    if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
      ADD_FAILURE() << chunk << ": " << lua_tostring(L, -1);
    } else {
      for (int i = top + 1; i <= lua_gettop(L); ++i)
        results.push_back(lua_tonumber(L, i));
    }
    lua_settop(L, top);
    return results;
  }

  static std::vector<double> model(const std::string& request) {
    std::vector<std::string> lines = support::toolLines("crt_rand.py", {request});
    EXPECT_EQ(lines.size(), 1u) << "python3 tools/crt_rand.py " << request << " failed";
    return support::numbersOf(lines.empty() ? "" : lines[0]);
  }

  // op repeated n times, each with a leading blank.
  static std::string times(const char* op, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += std::string(" ") + op;
    return s;
  }

  lua_State* L = nullptr;
};

} // namespace

TEST_F(LuaRandom, ScriptAndEngineDrawFromOneSequence) {
  std::vector<double> drawn = run(
      "math.randomseed(7) local t = {} "
      "for i = 1, 10 do t[#t + 1] = math.random() end "
      "for i = 1, 10 do t[#t + 1] = math.random(6) end "
      "for i = 1, 10 do t[#t + 1] = math.random(-3, 10) end "
      "return unpack(t)");
  for (int i = 0; i < 5; ++i)
    drawn.push_back(platform::crtRand());
  for (double v : run("return math.random(), math.random(1000), math.random(5, 5)"))
    drawn.push_back(v);

  std::vector<double> expected = model("lua 7" + times("r", 10) + times("u:6", 10) +
                                       times("lu:-3:10", 10) + times("c", 5) +
                                       " r u:1000 lu:5:5");
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < drawn.size(); ++i)
    EXPECT_EQ(drawn[i], expected[i]) << "draw " << i;  // exact: both are 32-bit floats
}

TEST_F(LuaRandom, SeedsReachTheEngineGenerator) {
  // A negative seed is taken as unsigned, as the run-time library does.
  run("math.randomseed(-5)");
  std::vector<double> engine{double(platform::crtRand()), double(platform::crtRand())};
  EXPECT_EQ(engine, model("lua -5 c c"));

  // The engine seeds, the script continues its sequence.
  platform::crtSrand(1234);
  platform::crtRand();
  std::vector<double> expected = model("lua 1234 c u:100 r");
  ASSERT_EQ(expected.size(), 3u);
  expected.erase(expected.begin());  // the engine's draw
  EXPECT_EQ(run("return math.random(100), math.random()"), expected);
}

TEST_F(LuaRandom, TopDrawGivesZeroNotOne) {
  // Seed 30091 makes the first draw 32767, which the '%' turns into 0.
  ASSERT_EQ(model("lua 30091 c"), std::vector<double>{32767});
  std::vector<double> r = run("math.randomseed(30091) return math.random(), math.random()");
  EXPECT_EQ(r, model("lua 30091 r r"));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], 0.);
}
