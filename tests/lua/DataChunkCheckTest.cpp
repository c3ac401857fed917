// Chunks run as data (per-user files): what does more than assign
// constants is refused before it runs, and what the table writer writes loads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "ScriptTestSupport.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/HarmfulDataFiles.h"
#include "support/MemoryStreams.h"

using scripttest::luaError;
using scripttest::run;

namespace {

const char* const REFUSED = "refused: it does more than assign constants";

class DataChunk : public ::testing::Test {
protected:
  // The error of text run as data in data, "(no exception)" when it loads,
  // and the seconds it took.
  std::string load(lua::LuaTable& data, const std::string& text, double* seconds) {
    support::MemoryInputStream in("settings.lua", text);
    auto start = std::chrono::steady_clock::now();
    std::string error = luaError([&] { data.compileData(in); });
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return error;
  }

  lua::LuaState state;
};

// Refused before any of it runs, with what it does and where: the doubling
// string that then compares itself (64 MB, 23 ms a comparison: 10 million
// instructions take 10 hours), the 1 GiB string, loops, calls, a function
// kept or called twice, and every way a value is read back or computed.
TEST_F(DataChunk, RefusesWhatDoesMoreThanAssignConstants) {
  const struct {
    const char* what;
    std::string text;
    const char* refusal; // "(a call)": what follows REFUSED
    int line;
  } cases[] = {
      {"255 bytes that compare a 64 MB string", support::comparingFile(), "(a concatenation)", 1},
      {"390 bytes that build a 1 GiB string", support::gibStringFile(), "(a concatenation)", 2},
      {"an endless loop", "while true do end", "(a jump)", 1},
      {"a numeric loop", "volume = 1\nfor i = 1, 1e9 do end", "(a loop)", 2},
      {"a generic loop", "for k in next, {} do end", "(a jump)", 1},
      {"a call", "volume = 0.5 print(\"x\")", "(a call)", 1},
      {"a string method", "x = (\"a\"):rep(9)", "(a call)", 1},
      {"a method through a local", "local s = \"abc\" n = s.len", "(a field read)", 1},
      {"a field read", "t = {a = 1} b = t.a", "(a field read)", 1},
      {"a function value", "f = function() end", "(a function not called in place)", 1},
      {"a function called twice", "local f = function() end f() f()",
       "(a function not called in place)", 1},
      {"a function called with arguments", "(function(x) end)(1)",
       "(a function not called in place)", 1},
      {"a loop inside a function called in place",
       "(function()\n  while true do end\nend)()", "(a jump)", 2},
      {"a function returned by one called in place",
       "f = (function() return function() end end)()", "(a function not called in place)", 1},
      {"a function's own vararg", "t = {...}", "(a vararg)", 1},
      {"a tail call", "return (function() end)()", "(a function not called in place)", 1},
      {"a comparison", "x = 1 < 2", "(a comparison)", 1},
      {"an and", "x = y and 1", "(a jump)", 1},
      {"a length", "x = #\"abc\"", "(a length)", 1},
      {"a not", "x = not y", "(a not)", 1},
      {"arithmetic on a local that held a constant", "local a = 1 a = {} x = a + 1",
       "(arithmetic on a variable)", 1},
      {"arithmetic on a global", "x = 1 y = x * x", "(arithmetic on a variable)", 1},
      {"an upvalue assignment", "local t (function() t = 1 end)()", "(an upvalue)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lua::LuaTable data(&state);
    double seconds = 0;
    std::string error = load(data, c.text, &seconds);
    EXPECT_EQ(error, "Error while compiling Lua: settings.lua:" + std::to_string(c.line) + ": " +
                         REFUSED + " " + c.refusal);
    EXPECT_LT(seconds, support::DATA_FILE_SECONDS);
    EXPECT_EQ(data.size(), 0) << "nothing of it ran";
  }
  EXPECT_EQ(support::comparingFile().size(), 255u);
  EXPECT_EQ(support::gibStringFile().size(), 390u);
  // Scripts keep the string methods and loops.
  lua::LuaTable script(&state);
  run(script, "x = (\"a\"):rep(3) n = 0 for i = 1, 10 do n = n + i end");
  EXPECT_EQ(scripttest::text(script.getString("x")), "aaa");
  EXPECT_EQ(script.getNumber("n"), 55.f);
}

// Constants, nested constructors, keys in brackets, assignments between
// globals and locals, the writer's 1/0, -1/0 and 0/0 (and -(1/0)), also
// past the first 256 constants (which arithmetic reaches through registers),
// the parts of a large table, and a list ending in one, load.
TEST_F(DataChunk, LoadsConstantsTablesAndAssignments) {
  std::string many;
  for (int i = 0; i < 300; ++i)
    many += "k" + std::to_string(i) + " = " + std::to_string(i) + ".5\n";
  const std::string text = many + R"(volume = 0.5
name = "ab"
on, off = true, false
none = nil
list = {1, 2, {x = 3}, nil, nil, "s"}
keys = {["my key"] = 1, [2] = 2, [true] = 3, [1/0] = 4, [-1/0] = 5}
inf, ninf, nan, minus = 1/0, -1/0, 0/0, -(1/0)
zero = -0
local t = {}
t.a = {b = volume}
copy = t;
(function()
  local u = {}
  (function()
    u.x = 7
    t.y = u
  end)()
end)()
parts = {1, 2, (function() local t = {};
  (function()
    t.name = 1
  end)();
  return t end)()}
)";
  lua::LuaTable data(&state);
  double seconds = 0;
  ASSERT_EQ(load(data, text, &seconds), "(no exception)");
  EXPECT_LT(seconds, support::DATA_FILE_SECONDS);
  EXPECT_EQ(data.getNumber("volume"), 0.5f);
  EXPECT_EQ(scripttest::text(data.getString("name")), "ab");
  EXPECT_TRUE(data.getBoolean("on"));
  EXPECT_TRUE(std::isinf(data.getNumber("inf")) && data.getNumber("inf") > 0);
  EXPECT_TRUE(std::isinf(data.getNumber("ninf")) && data.getNumber("ninf") < 0);
  EXPECT_EQ(data.getNumber("minus"), data.getNumber("ninf"));
  EXPECT_TRUE(std::isnan(data.getNumber("nan")));
  EXPECT_EQ(data.getNumber("zero"), 0.f);
  EXPECT_EQ(data.getTable("list").getString(6), lang::String("s"));
  EXPECT_EQ(data.getTable("keys").size(), 5);
  EXPECT_EQ(data.getTable("copy").getTable("a").getNumber("b"), 0.5f);
  EXPECT_EQ(data.getTable("copy").getTable("y").getNumber("x"), 7.f);
  EXPECT_EQ(data.getTable("parts").getTable(3).getNumber("name"), 1.f);
  EXPECT_EQ(data.getNumber("k299"), 299.5f);
}

// What the engine writes loads as data in a second, a table large enough to
// be written in parts included (here as a list's last item, which takes all
// the results of its call), and a list too long to number its batches of 50
// in an operand.
TEST_F(DataChunk, LoadsWhatTheWriterWrites) {
  lua::LuaTable source(&state);
  run(source, R"(
    settings = {volume = 0.5, language = "de", audioEnabled = true, played = 1/0}
    highscores = {}
    for i = 1, 20 do highscores["level" .. i] = {score = i * 1000, stars = i % 4} end
    local big, long = {}, {}
    for i = 1, 70000 do big[i] = i + 0.5 end
    for i = 1, 30000 do long[i] = -i end
    save = {list = {1, 2, big}, long = long, flags = {true, false}, n = -1/0, z = 0/0}
  )");
  for (const char* name : {"settings", "highscores", "save"}) {
    SCOPED_TRACE(name);
    support::MemoryOutputStream out;
    source.getTable(name).write(out, 0, false);
    if (std::string(name) == "save") {
      EXPECT_NE(out.text.find("(function()"), std::string::npos) << "written in parts";
    }
    lua::LuaTable back(&state);
    double seconds = 0;
    ASSERT_EQ(load(back, out.text, &seconds), "(no exception)");
    EXPECT_LT(seconds, support::DATA_FILE_SECONDS);
    EXPECT_EQ(back.size(), source.getTable(name).size());
    if (std::string(name) == "save") {
      EXPECT_EQ(back.getTable("list").getTable(3).getNumber(70000), 70000.5f);
      EXPECT_EQ(back.getTable("long").getNumber(30000), -30000.f);
    }
  }
}

} // namespace
