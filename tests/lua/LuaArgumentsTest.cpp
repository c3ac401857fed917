// The argument helpers of native functions and the number-to-int rule.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "lua/LuaArguments.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

using scripttest::luaError;
using scripttest::run;
using scripttest::text;

namespace {

// Reads "s [, n [, b [, t]]]" with the optional helpers and echoes them.
struct Reader : lua::LuaObject {
  // The names in the list are the ones that type errors quote, as in "argument n of read". The raw
  // method gets the state itself and takes its arguments from the stack.
  explicit Reader(lua::LuaState* state) : lua::LuaObject(state) {
    registerRawMethod<&Reader::read>("read", this, "s, n, b, t");
  }
  // Pushes four results, which the script's "s, n, b, i = read(...)" takes in that order; the
  // returned 4 has to match the number of pushes.
  int read(lua::LuaState* state) {
    // Counts what the call passed, extras included: read('a', 2, false, 'x', 'extra') leaves 5
    // here while the fifth argument is otherwise ignored.
    count = lua::argumentCount(*state);
    lang::String s = lua::stringArgument(*state, 1);
    float n = lua::optNumber(*state, 2, 7.5f);
    bool b = lua::optBoolean(*state, 3, true);
    lang::String t = lua::optString(*state, 4, "none");
    lua::pushString(*state, s + "/" + t);
    lua::pushNumber(*state, n);
    lua::pushBoolean(*state, b);
    lua::pushNumber(*state, INT_MAX);
    return 4;
  }
  // Stays -1 until the first call, so a count of 0 can't be mistaken for no call.
  int count = -1;
};

TEST(LuaArguments, OptionalArgumentsTakeTheirFallbackOnlyWhenMissing) {
  support::LogCapture quiet;
  lua::LuaState state;
  Reader reader(&state);
  struct Case {
    const char* call;
    int count;
    const char* s;
    float n;
    bool b;
  } cases[] = {
      {"read('a')", 1, "a/none", 7.5f, true},
      {"read('a', 2)", 2, "a/none", 2.f, true},
      {"read('a', 2, false, 'x')", 4, "a/x", 2.f, false},
      {"read('a', 2, false, 'x', 'extra')", 5, "a/x", 2.f, false},
  };
  for (const Case& c : cases) {
    run(reader, std::string("s, n, b, i = ") + c.call);
    EXPECT_EQ(reader.count, c.count) << c.call;
    EXPECT_EQ(text(reader.getString("s")), c.s) << c.call;
    EXPECT_EQ(reader.getNumber("n"), c.n) << c.call;
    EXPECT_EQ(reader.getBoolean("b"), c.b) << c.call;
  }
  // Uses the i that the last case left in the reader's table. The comparison runs in Lua, whose
  // numbers are doubles; on the way through a float, 2147483647 would have become 2147483648.
  run(reader, "exact = i == 2147483647");
  EXPECT_TRUE(reader.getBoolean("exact"));
  // A present argument of another type (nil too) fails its check.
  struct Bad {
    const char* call;
    const char* message;
  } bad[] = {
      {"read(1)", "STRING at stack position 1 but found NUMBER, argument s of read"},
      {"read('a', nil)", "NUMBER at stack position 2 but found NIL, argument n of read"},
      {"read('a', 1, 0)", "BOOLEAN at stack position 3 but found NUMBER, argument b of read"},
      {"read('a', 1, true, 4)", "STRING at stack position 4 but found NUMBER, argument t of read"}};
  for (const Bad& c : bad)
    EXPECT_EQ(luaError([&] { run(reader, c.call); }),
              std::string("[string \"test.lua\"]:1: Excepted type ") + c.message +
                  "\nCall stack:\ntest.lua(1)\n(end)\n")
        << c.call;
}

// NaN gives 0, and 3e9 lies above INT_MAX, so it ends there. 2147483520 is the largest float below
// 2^31 and must come through unchanged: saturation may not start too early.
TEST(LuaArguments, TruncateToIntSaturatesAndTruncatesTowardZero) {
  struct Case {
    float in;
    int out;
  } cases[] = {{2.9f, 2},           {-2.9f, -2},          {0.f, 0},          {NAN, 0},
               {3e9f, INT_MAX},     {-3e9f, INT_MIN},     {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
               {2147483520.f, 2147483520}};
  for (const Case& c : cases)
    EXPECT_EQ(lua::truncateToInt(c.in), c.out) << c.in;
}

} // namespace
