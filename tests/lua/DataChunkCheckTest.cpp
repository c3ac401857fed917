// Chunks run as data (per-user files): what does more than assign
// constants is refused before it runs, and what the table writer writes loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DataFileShapes.h"
#include "ScriptTestSupport.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/TestNames.h"
#include "support/HarmfulDataFiles.h"
#include "support/MemoryStreams.h"

using datafiles::part;
using datafiles::repeated;
using scripttest::luaError;
using scripttest::run;

namespace {

const char* const REFUSED = "refused: it does more than assign constants";

// 300 lines "k<i> = <i>.5", past the 256 constants that an operand reaches.
std::string manyConstants() {
  std::string many;
  for (int i = 0; i < 300; ++i)
    many += "k" + std::to_string(i) + " = " + std::to_string(i) + ".5\n";
  return many;
}

// The steps along hash chains that a per-user file of size bytes may take.
unsigned long long stepBound(size_t size) { return lua::LuaState::dataStepBound(size); }

class DataChunk : public ::testing::Test {
protected:
  // The error of text run as data in data, "(no exception)" when it loads.
  std::string load(lua::LuaTable& data, const std::string& text) {
    support::MemoryInputStream in("settings.lua", text);
    return luaError([&] { data.compileData(in); });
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
      // Arithmetic converts a string operand (strtod over all of it) each
      // time it runs: numbers only, in a register or as a constant.
      {"arithmetic on a local string", "local s = \"1\"\na = s + s", "(arithmetic on a string)", 2},
      {"a negated local string", "local s = \"1\"\na = -s", "(arithmetic on a string)", 2},
      {"arithmetic on a string constant", "a = \"1\" * 2", "(arithmetic on a string)", 1},
      {"a negated string constant", "a = -\"1\"", "(arithmetic on a string)", 1},
      {"arithmetic on a string moved to another local",
       "local s = \"1\" local t = s a = 1 - t", "(arithmetic on a string)", 1},
      {"arithmetic on a string past the first 256 constants",
       manyConstants() + "local s = \"1\" a = s % s", "(arithmetic on a string)", 301},
      {"arithmetic on a local that held a number, then a string",
       "local a = 1 a = \"2\" x = a ^ 2", "(arithmetic on a string)", 1},
      {"a negated global", "x = 1 y = -x", "(arithmetic on a variable)", 1},
      {"a negated table", "local t = {} y = -t", "(arithmetic on a variable)", 1},
      {"a negated upvalue",
       "local s = \"1\" (function() y = -s end)()", "(arithmetic on a variable)", 1},
      {"arithmetic on what a function called in place returns",
       "x = (function() return \"1\" end)() + 1", "(arithmetic on a variable)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lua::LuaTable data(&state);
    std::string error = load(data, c.text);
    EXPECT_EQ(error, "settings.lua:" + std::to_string(c.line) + ": " +
                         REFUSED + " " + c.refusal);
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
// arithmetic on numbers in locals and on its own results, the parts of a
// large table, and a list ending in one, load.
TEST_F(DataChunk, LoadsConstantsTablesAndAssignments) {
  const std::string text = manyConstants() + R"(volume = 0.5
name = "ab"
on, off = true, false
none = nil
list = {1, 2, {x = 3}, nil, nil, "s"}
keys = {["my key"] = 1, [2] = 2, [true] = 3, [1/0] = 4, [-1/0] = 5}
inf, ninf, nan, minus = 1/0, -1/0, 0/0, -(1/0)
local one = 1
local also = one
sum = -(also + 2) * -(1/0 - 299.5) % 7 ^ one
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
  ASSERT_EQ(load(data, text), "(no exception)");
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
  EXPECT_TRUE(std::isnan(data.getNumber("sum"))) << "inf % 7 is nan";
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
    ASSERT_EQ(load(back, out.text), "(no exception)");
    EXPECT_EQ(back.size(), source.getTable(name).size());
    if (std::string(name) == "save") {
      EXPECT_EQ(back.getTable("list").getTable(3).getNumber(70000), 70000.5f);
      EXPECT_EQ(back.getTable("long").getNumber(30000), -30000.f);
    }
  }
}

// Every shape that the check lets through, at 64 KiB, 256 KiB and 1 MiB,
// loads, in steps along hash chains that grow no faster than its size (the
// 1 MiB file within 3 times 4 times the 256 KiB one); the reviewer's
// strings in arithmetic ("a=s+s", "a=-s" after a local string of half the
// file, which loaded in a time that grew with the square of the size: 16 s
// at 512 KiB) are refused before they run. The steps are printed.
TEST_F(DataChunk, LoadStepsGrowWithTheSizeForEveryShapeLetThrough) {
  const size_t KIB = 1024;
  const size_t sizes[] = {64 * KIB, 256 * KIB, 1024 * KIB};
  auto name = [](const char* prefix, int i) { return prefix + std::to_string(i); };
  // Half the file one string of blanks and a digit, which converts to 1.
  auto longString = [](size_t size) { return "local s = \"" + std::string(size / 2, ' ') + "1\"\n"; };
  const struct {
    const char* what;
    std::function<std::string(size_t)> file;
    const char* refusal; // null: it loads
  } shapes[] = {
      {"number constants",
       [&](size_t n) {
         return repeated(n, "", [&](int i) { return name("n", i) + " = " + std::to_string(i) + ".25\n"; });
       },
       nullptr},
      {"string constants",
       [&](size_t n) {
         return repeated(n, "", [&](int i) { return name("s", i) + " = \"text " + std::to_string(i) + "\"\n"; });
       },
       nullptr},
      {"one long string", [&](size_t n) { return "s = \"" + std::string(n, 'x') + "\"\n"; }, nullptr},
      {"arithmetic on numbers",
       [&](size_t n) {
         return repeated(n, "local one = 1\n", [&](int i) {
           return name("a", i) + ", " + name("b", i) + " = 1/0, -(1/0) " + name("c", i) +
                  " = 0/0 " + name("d", i) + " = -(one + " + std::to_string(i) + ") * 2 % 7 ^ one\n";
         });
       },
       nullptr},
      {"nested constructors",
       [&](size_t n) {
         return repeated(n, "", [&](int i) {
           return name("t", i) + " = {" + std::to_string(i) +
                  ", \"a\", {x = 2, y = {true, false, {[3.5] = {}, [\"k k\"] = -1/0}}}}\n";
         });
       },
       nullptr},
      {"one long list",
       [&](size_t n) { return repeated(n, "list = {", [](int i) { return std::to_string(i) + ","; }) + "}\n"; },
       nullptr},
      {"the writer's parts",
       [&](size_t n) {
         // Parts of a file, each with fields and a table written in parts.
         auto local = [&](int i) { return "    t." + name("f", i) + " = \"v\"\n"; };
         auto field = [&](int i) {
           if (i % 100 != 99)
             return name("k", i) + " = " + std::to_string(i) + "\n";
           return name("v", i) + " = (function() local t = {};\n" + part(i, 10, local) +
                  "return t end)()\n";
         };
         return repeated(n, "", [&](int i) { return part(i * 100, 100, field); });
       },
       nullptr},
      {"the reviewer's s+s",
       [&](size_t n) { return repeated(n, longString(n), [](int) { return "a=s+s\n"; }); },
       "(arithmetic on a string)"},
      {"the reviewer's -s",
       [&](size_t n) { return repeated(n, longString(n), [](int) { return "a=-s\n"; }); },
       "(arithmetic on a string)"},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    unsigned long long steps[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const std::string text = shape.file(sizes[k]);
      ASSERT_GE(text.size(), sizes[k]);
      lua::LuaTable data(&state);
      support::MemoryInputStream in("settings.lua", text);
      const unsigned long long before = lua::LuaState::chainSteps();
      std::string error = luaError([&] { data.compileData(in); });
      steps[k] = lua::LuaState::chainSteps() - before;
      if (shape.refusal) {
        EXPECT_EQ(error, std::string("settings.lua:2: ") + REFUSED + " " + shape.refusal);
        EXPECT_EQ(data.size(), 0) << "nothing of it ran";
        if (error.find(REFUSED) == std::string::npos)
          break; // loaded: the larger ones would take minutes
      } else {
        EXPECT_EQ(error, "(no exception)");
      }
    }
    std::printf("[ load steps ] %-22s 64K %9llu  256K %9llu  1M %9llu\n", shape.what, steps[0],
                steps[1], steps[2]);
    // 1,000 steps for the first use of a table or the string table.
    EXPECT_LE(steps[2], 3 * 4 * steps[1] + 1000);
    EXPECT_LT(steps[2], stepBound(sizes[2]) / 8);
  }
}

// Larger than the writer writes at most (16 MB): refused before a byte of
// it is compiled, with the count; at the bound, read.
TEST_F(DataChunk, RefusesMoreThanTheWriterWritesUnread) {
  const int most = lua::LuaTable::MAX_SOURCE_BYTES;
  EXPECT_EQ(most, 16 << 20);
  std::string text = "volume = 1\n--";
  text.resize(static_cast<size_t>(most) + 1, '-');
  lua::LuaTable data(&state);
  // The stream fails past its first bytes: nothing but the size was read.
  support::MemoryInputStream unread("settings.lua", text, 0);
  EXPECT_EQ(luaError([&] { data.compileData(unread); }),
            "settings.lua: refused: 16777217 bytes, more than the 16 MB "
            "that a saved table takes at most");
  EXPECT_EQ(data.size(), 0);
  text.pop_back();
  support::MemoryInputStream at("settings.lua", text);
  EXPECT_EQ(luaError([&] { data.compileData(at); }), "(no exception)");
  EXPECT_EQ(data.getNumber("volume"), 1.f);
  // Scripts are not bound so.
  text.push_back('-');
  lua::LuaTable script(&state);
  run(script, text);
  EXPECT_EQ(script.getNumber("volume"), 1.f);
}

const char* const HASH_ALIKE =
    "settings.lua: refused: its strings or keys hash alike";

// Per-user files whose strings, keys or numbers share one hash chain, so
// that each look-up walks all the others: 27,778 such names (1 MB) held the
// start for 3 s, in a time that grew with the square of the size. Each
// shape, in the writer's forms (lines, nested tables, lists, parts), at
// 64 KiB, 256 KiB and 1 MiB, loads within the steps along the chains that
// its bytes allow, or is refused once it passes them, within twice that
// bound; at 1 MiB each crafted one is refused. The 32-byte names that
// differ only in the bytes Lua 5.1's hash skips load, taking fewer steps
// than bytes. Steps grow no faster than the size (the 1 MiB file within 3
// times 4 times the 256 KiB one). The number keys in parts collide only in
// the table's last size: its resize made one chain of 32,769 keys at once
// and walked it for each (537 million steps in one instruction). The steps
// are printed; bench_lua's BM_LoadCraftedFile times the loads.
TEST_F(DataChunk, RefusesWhatHashesAlikeWithinStepsThatGrowWithTheSize) {
  const size_t KIB = 1024;
  const size_t sizes[] = {64 * KIB, 256 * KIB, 1024 * KIB};
  for (const datafiles::CraftedFile& shape : datafiles::craftedFiles()) {
    SCOPED_TRACE(shape.what);
    unsigned long long steps[3] = {0, 0, 0};
    bool refused = false;
    for (int k = 0; k < 3; ++k) {
      const std::string text = shape.file(sizes[k]);
      ASSERT_GE(text.size(), sizes[k]);
      lua::LuaTable data(&state);
      support::MemoryInputStream in("settings.lua", text);
      unsigned long long before = lua::LuaState::chainSteps();
      std::string error = luaError([&] { data.compileData(in); });
      steps[k] = lua::LuaState::chainSteps() - before;
      refused = error == HASH_ALIKE;
      if (!refused) {
        EXPECT_EQ(error, "(no exception)") << text.size() << " bytes";
      }
      EXPECT_LE(steps[k], (refused ? 2 : 1) * stepBound(text.size())) << text.size() << " bytes";
    }
    std::printf("[ refusals ] %-34s 64K %9llu steps  256K %9llu  1M %9llu\n", shape.what, steps[0],
                steps[1], steps[2]);
    EXPECT_EQ(refused, !shape.loads) << "at 1 MiB";
    if (shape.loads) {
      EXPECT_LT(steps[2], sizes[2]);
    }
    EXPECT_LE(steps[2], 3 * 4 * steps[1]);
  }
}

// Files of each kind about as large as the writer writes (it takes at most
// 16 MB) load, taking less than an eighth of the steps along hash chains
// that their size allows. One test per file, so that each stays well
// within a test's time in the sanitizer build.
struct WrittenFile {
  const char* what;
  const char* script; // fills the table "made"
};
void PrintTo(const WrittenFile& c, std::ostream* os) { *os << c.what; }

class WrittenFiles : public DataChunk, public ::testing::WithParamInterface<WrittenFile> {};

TEST_P(WrittenFiles, LoadFarWithinTheBoundOfHashSteps) {
  support::MemoryInputStream make("make.lua", std::string("made = {} ") + GetParam().script);
  state.compile(nullptr, make, make.available(), "make.lua");
  lua::LuaTable made = state.globals().getTable("made");
  support::MemoryOutputStream out;
  ASSERT_EQ(luaError([&] { made.write(out, 0, false); }), "(no exception)");
  EXPECT_GT(out.text.size(), size_t(4) << 20);
  lua::LuaTable back(&state);
  support::MemoryInputStream in("settings.lua", out.text);
  unsigned long long before = lua::LuaState::chainSteps();
  ASSERT_EQ(luaError([&] { back.compileData(in); }), "(no exception)");
  unsigned long long steps = lua::LuaState::chainSteps() - before;
  std::printf("[ steps ] %llu for %zu bytes\n", steps, out.text.size());
  EXPECT_LT(steps, stepBound(out.text.size()) / 8);
  EXPECT_EQ(back.size(), made.size());
}

INSTANTIATE_TEST_SUITE_P(DataChunk, WrittenFiles, ::testing::ValuesIn(std::vector<WrittenFile>{
      {"500,000 names", "for i = 1, 500000 do made['k' .. i] = i end"},
      {"400,000 strings under keys that are not names",
       "made.map = {} for i = 1, 400000 do made.map['key ' .. i] = 'v' .. i end"},
      {"300,000 number keys", "made.t = {} for i = 1, 300000 do made.t[i + 0.5] = -1/3 end"},
      {"500,000 numbers in a list", "made.list = {} for i = 1, 500000 do made.list[i] = i + 0.5 end"},
      {"150,000 records",
       "made.o = {} for i = 1, 150000 do made.o['o' .. i] = {x = i, y = -i, n = 'o' .. i} end"},
}),
                         support::NamedByWhat());

// Ordinary long texts whose bytes that Lua 5.1's hash takes are alike
// (datafiles::longTexts: log lines, names with a counter, long paths), as a
// list's values and as keys, each about as many as the writer's 16 MB hold,
// and the crafted 32-byte names that differ only in the bytes Lua 5.1's
// hash skips, as values: each is written (the writer loads it back first),
// loads as a per-user file within an eighth of the steps along hash chains
// that its size allows, and is written again to as many bytes.
struct LongTextCase {
  const char* what;
  int shape; // in datafiles::longTexts(), -1 for the crafted names
  bool asKeys;
  int count;
};
void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.what; }

class LongTexts : public DataChunk, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongTexts, LoadAndSaveBack) {
  const LongTextCase& c = GetParam();
  auto text = [&](int i) {
    return c.shape < 0 ? datafiles::collidingName(i)
                       : datafiles::longTexts()[static_cast<size_t>(c.shape)].text(i);
  };
  lua_State* L = state.lua();
  lua_newtable(L); // made
  lua_newtable(L); // made.t
  for (int i = 0; i < c.count; ++i) {
    const std::string s = text(i);
    lua_pushlstring(L, s.data(), s.size());
    if (c.asKeys) {
      lua_pushboolean(L, 1);
      lua_rawset(L, -3);
    } else {
      lua_rawseti(L, -2, i + 1);
    }
  }
  lua_setfield(L, -2, "t");
  lua::LuaTable made = state.toTable(-1);
  lua_pop(L, 1);
  support::MemoryOutputStream out;
  ASSERT_EQ(luaError([&] { made.write(out, 0, false); }), "(no exception)");
  lua::LuaTable back(&state);
  support::MemoryInputStream in("settings.lua", out.text);
  unsigned long long before = lua::LuaState::chainSteps();
  ASSERT_EQ(luaError([&] { back.compileData(in); }), "(no exception)");
  const unsigned long long steps = lua::LuaState::chainSteps() - before;
  std::printf("[ steps ] %llu for %zu bytes\n", steps, out.text.size());
  EXPECT_LT(steps, stepBound(out.text.size()) / 8);
  lua::LuaTable t = back.getTable("t");
  EXPECT_EQ(t.size(), c.count);
  for (int i : {0, c.count / 2, c.count - 1}) {
    const std::string s = text(i);
    if (c.asKeys)
      EXPECT_TRUE(t.getBoolean(s.c_str())) << s;
    else
      EXPECT_EQ(scripttest::text(t.getString(i + 1)), s);
  }
  support::MemoryOutputStream again;
  ASSERT_EQ(luaError([&] { back.write(again, 0, false); }), "(no exception)");
  EXPECT_EQ(again.text.size(), out.text.size());
}

INSTANTIATE_TEST_SUITE_P(DataChunk, LongTexts, ::testing::ValuesIn(std::vector<LongTextCase>{
      {"log lines as values", 0, false, 190000},
      {"log lines as keys", 0, true, 190000},
      {"names with a counter in front as values", 1, false, 250000},
      {"names with a counter in front as keys", 1, true, 250000},
      {"names with a counter inside as values", 2, false, 250000},
      {"names with a counter inside as keys", 2, true, 250000},
      {"paths with a long common prefix as values", 3, false, 80000},
      {"paths with a long common prefix as keys", 3, true, 80000},
      {"names that differ only in bytes the hash skips as values", -1, false, 250000},
}),
                         support::NamedByWhat());

// Every shape of datafiles::longTexts, as keys and as values, in files of
// about 4 MB (bench_lua's BM_LoadLongTexts loads them at 1, 4 and 16 MB).
std::vector<LongTextCase> fourMegabyteCases() {
  static std::vector<std::string> names;
  std::vector<LongTextCase> cases;
  const auto& texts = datafiles::longTexts();
  names.reserve(2 * texts.size());
  for (size_t shape = 0; shape < texts.size(); ++shape)
    for (bool asKeys : {false, true}) {
      names.push_back(std::string(texts[shape].what) + (asKeys ? " as keys" : " as values"));
      const int count = static_cast<int>((4u << 20) / (texts[shape].text(0).size() + 12));
      cases.push_back({names.back().c_str(), static_cast<int>(shape), asKeys, count});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FourMegabytes, LongTexts, ::testing::ValuesIn(fourMegabyteCases()),
                         support::NamedByWhat());

} // namespace
