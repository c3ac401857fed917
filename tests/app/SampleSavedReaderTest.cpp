// The sample's reader of per-user files (the marked section of its
// gamelogic.lua) against what the engine's saveLuaFile writes: small and
// large tables (those written in parts among them), every kind of key and
// value. Each file must read to the table that the engine itself loads from
// it.
#include "levels/SavedLuaFile.h"

#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/TestNames.h"
#include "support/LogCapture.h"
#include "support/MemoryStreams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kMarkBegin[] = "-- The reader of saved files ";
const char kMarkEnd[] = "-- The end of the reader ";

// The reader's section of the sample's gamelogic.lua as a chunk that gives
// its parseSaved; and same(a, b), whether two tables hold equal values.
std::string readerChunk() {
  std::ifstream in(TREB_SAMPLE_FOLDER "/scripts/gamelogic.lua");
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  size_t begin = all.find(kMarkBegin), end = all.find(kMarkEnd);
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  if (begin == std::string::npos || end == std::string::npos || end < begin)
    return "";
  return "local G = _G local string = string\n" + all.substr(begin, end - begin) +
         "\n_G.parseSaved = parseSaved\n"
         "function same(a, b)\n"
         "  if type(a) ~= type(b) then return false end\n"
         "  if type(a) ~= 'table' then return a == b or a ~= a and b ~= b end\n"
         "  for k, v in pairs(a) do if not same(v, b[k]) then return false end end\n"
         "  for k in pairs(b) do if a[k] == nil then return false end end\n"
         "  return true\n"
         "end\n";
}

class SampleSavedReader : public ::testing::Test {
protected:
  void SetUp() override {
    support::MemoryInputStream in("reader.lua", readerChunk());
    state.compile(nullptr, in, in.available(), "reader.lua");
  }

  // The file that saveLuaFile writes for the table that expression builds.
  std::string written(const std::string& expression) {
    support::MemoryInputStream in("make.lua", "made = " + expression);
    state.compile(nullptr, in, in.available(), "make.lua");
    saveLuaFile(state.globals(), "made", (dir / "saved.lua").c_str(),
                io::AtomicFileOutputStream::DATA_FOLDER);
    return dir.read("saved.lua");
  }

  // "" when the reader gives for text the table the engine loads from it,
  // else what went wrong.
  std::string readsAsTheEngine(const std::string& text) {
    lua::LuaTable loaded(&state);
    support::MemoryInputStream data("saved.lua", text);
    loaded.compileData(data);
    lua::LuaStackRestore restore(state.lua());
    lua_State* L = state.lua();
    lua_getglobal(L, "pcall");
    lua_getglobal(L, "parseSaved");
    lua_pushlstring(L, text.data(), text.size());
    state.call(2, 2);
    if (!lua_toboolean(L, -2))
      return std::string("the reader refuses it: ") + lua_tostring(L, -1);
    lua_getglobal(L, "same");
    lua_pushvalue(L, -2);
    state.pushTable(&loaded);
    state.call(2, 1);
    return lua_toboolean(L, -1) ? "" : "the reader gives another table";
  }

  support::LogCapture quiet;
  support::TempFolder dir;
  lua::LuaState state;
};

struct Saved {
  const char* what;
  const char* expression;
  bool inParts;  // whether the writer splits it into functions called in place
};
void PrintTo(const Saved& c, std::ostream* os) { *os << c.what; }

const std::vector<Saved> kSaved = {
    {"settings", "{volume = 0.5, language = 'fi_FI', audioEnabled = false, launches = 3}", false},
    {"high scores", "{level1 = {score = 6270, stars = 1, plays = 2}, level2 = {score = 0, stars = 0}}",
     false},
    {"numbers", "{ints = {1, 2, 3, 16777216, -7, 0}, floats = {0.1, 1/3, 1234567, 3.4e38, 1e-38, "
                "1.4e-45, -2.5e-10, -0}}",
     false},
    {"infinities and NaN", "{inf = 1/0, ninf = -1/0, nan = 0/0, list = {1/0, -1/0, 0/0}}", false},
    {"strings", "{s = {'plain', 'quote\"', 'back\\\\slash', 'line\\nbreak', 'tab\\t', 'cr\\r', "
                "'nul\\0byte', '\\1\\2\\31\\127', '\\200\\255 bytes', '', \"it's\", '1/0', '--no'}}",
     false},
    {"keys", "{keys = {['with space'] = 1, ['end'] = 2, [''] = 3, ['1abc'] = 4, [1.5] = 5, [-3] = 6, "
             "[true] = 7, [false] = 8, [1e30] = 9, [1/0] = 10, [-1/0] = 11, ['a\"b'] = 12}}",
     false},
    {"sparse and mixed", "{sparse = {[1] = 'a', [3] = 'c', [100] = 'z'}, mixed = {10, 20, name = 'm'}}",
     false},
    {"nested", "{nested = {a = {b = {c = {d = {}}}}}, list = {{1, 2}, {x = {}}, {}}, empty = {}}",
     false},
    {"100 levels deep",
     "(function() local t = {} local c = t for i = 1, 98 do c.n = {i} c = c.n end return {deep = t} "
     "end)()",
     false},
    {"functions as nil", "{f = print, list = {1, print, 3}}", false},
    {"300000 names in a file",
     "(function() local t = {} for i = 1, 300000 do t['k' .. i] = i end return t end)()", true},
    {"300000 numbers in a list",
     "(function() local t = {} for i = 1, 300000 do t[i] = i + 0.5 end return {list = t} end)()", true},
    {"300000 strings under keys that are not names",
     "(function() local t = {} for i = 1, 300000 do t['key ' .. i] = 'v\\n' .. i end "
     "return {map = t} end)()",
     true},
    {"100000 small records",
     "(function() local t = {} for i = 1, 100000 do t['o' .. i] = {x = i, y = -i, n = 'o' .. i} end "
     "return {objects = t, inf = 1/0} end)()",
     true},
    {"a large table inside a large one beside a small one",
     "(function() local a, b = {}, {} for i = 1, 200000 do a[i] = -i b['b' .. i] = i end "
     "b.inner = a b[1/0] = 0/0 return {outer = b, small = {1, 2, 3}} end)()",
     true},
};

// One test per table, so that each stays well within a test's time in the
// sanitizer build.
class WhatTheEngineWrites : public SampleSavedReader, public ::testing::WithParamInterface<Saved> {};

TEST_P(WhatTheEngineWrites, ReadsAsTheEngineLoadsIt) {
  const Saved& c = GetParam();
  std::string text = written(c.expression);
  EXPECT_EQ(text.find("(function()") != std::string::npos, c.inParts) << c.what;
  EXPECT_EQ(readsAsTheEngine(text), "") << c.what << "\n" << text.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(SampleSavedReader, WhatTheEngineWrites, ::testing::ValuesIn(kSaved),
                         support::NamedByWhat());

// Forms the writer may take for tables nested beyond the registers of one
// constructor, and other constants: [n] = items, -(1/0), comments and
// blank lines; each must read as the engine loads it.
TEST_F(SampleSavedReader, ReadsTheWritersOtherForms) {
  const char* texts[] = {
      "deep = {\n    [1] = {\n        [1] = {\n            [1] = 1,\n        },\n        [2] = 2,\n"
      "    },\n    [2] = \"x\",\n}\n",
      "a = -(1/0)\nb = (1/0)\nc = -(0/0)\nd = 1e+20\ne = -1.5e-07\nf = .5\n",
      "-- saved\n\nx = 1;\ny = { 1, 2; 3, }\n",
      "(function()\nx = 1\nend)();\n(function()\ny = (function() local t = {};\n    (function()\n"
      "        t.a = 1\n        t[2] = {\n            [1] = true,\n        }\n        t[\"b c\"] = 3\n"
      "    end)();\nreturn t end)()\nend)();\n",
      "",
  };
  for (const char* text : texts)
    EXPECT_EQ(readsAsTheEngine(text), "") << text;
}

// What the writer never writes is refused, named with the byte at which
// the reading stopped.
TEST_F(SampleSavedReader, RefusesWhatIsNotOfTheForm) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"x = ", "no value at byte 5"},
      {"x = {1 2}", "no } at byte 8"},
      {"x = \"abc", "an unfinished string at byte 9"},
      {"x = \"a\nb\"", "an unfinished string at byte 7"},
      {"x = \"\\q\"", "an unknown escape at byte 6"},
      {"x = \"\\256\"", "an unknown escape at byte 6"},
      {"x = foo", "a name as a value at byte 8"},
      {"x = (function() return 1 end)()", "a name as a value at byte 14"},
      {"x = 1 y", "no name at byte 7"},
      {"x = {[0/0] = 1}", "a nil or NaN key at byte 15"},
      {"x = {[nil] = 1}", "a nil or NaN key at byte 15"},
      {"x = 1..2", "no number at byte 9"},
      {"x = \"a\" / 2", "no number at byte 10"},
      {"x = 1 + 2", "no name at byte 7"},
      {"f()", "no name at byte 1"},
      {"(function() x = 1 end)", "no end)() at byte 19"},
  };
  lua_State* L = state.lua();
  for (const Case& c : cases) {
    lua::LuaStackRestore restore(L);
    lua_getglobal(L, "pcall");
    lua_getglobal(L, "parseSaved");
    lua_pushstring(L, c.text);
    state.call(2, 2);
    EXPECT_FALSE(lua_toboolean(L, -2)) << c.text;
    // The message, then the engine's call stack.
    std::string message = lua_tostring(L, -1);
    EXPECT_EQ(message.substr(0, message.find('\n')), c.error) << c.text;
  }
}

} // namespace
