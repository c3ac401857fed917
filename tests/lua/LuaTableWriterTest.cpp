// Tables written as Lua source: the layout, and that every file loads back
// (in the engine and in Debian's stock lua5.1) to an equal table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DataFileShapes.h"
#include "ScriptTestSupport.h"
#include "support/TestNames.h"
#include "support/LogCapture.h"
#include "support/LuaDump.h"
#include "support/TempFolder.h"
#include "io/IOException.h"
#include "lua/LuaException.h"
#include "lua/LuaQuoted.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Python.h"

using scripttest::luaError;
using scripttest::run;

namespace {

// Tables of nested lists, built by the Lua function below: chain(levels,
// length, at, leaf) is a list of length values whose item at is the next
// level's list (the last level has none), its other items leaf(i).
const char kChains[] = R"(
local long = string.rep('long string \0\n"\\ ', 100)
leaves = {
  numbers = function(i) return i * 1.5 end,
  mixed = function(i)
    local all = {i, 'x' .. i, long, 0/0, 1/0, -1/0, true, false, -i / 7, ''}
    return all[i % #all + 1]
  end,
  specials = function(i) return ({0/0, 1/0, -1/0})[i % 3 + 1] end,
}
function chain(levels, length, at, leaf)
  leaf = leaf or leaves.numbers
  local t = {}
  for i = 1, length do t[i] = leaf(i) end
  if levels > 1 then
    local inner = chain(levels - 1, length, at, leaf)
    if at <= length then t[at] = inner else t[length + 1] = inner end
  end
  return t
end
-- The same with a table of other keys between the lists.
function mixedChain(levels, length, at)
  local t = chain(1, length, at, leaves.mixed)
  if levels > 1 then
    local inner = mixedChain(levels - 1, length, at)
    t[at] = {name = 'level' .. levels, [1.5] = inner, [true] = {1, 2}, ['a key'] = -1/0, [-2] = 0/0}
  end
  return t
end
)";

// The text reached the stream in pieces of WRITE_PIECE bytes or more but
// the last; a file, held and loaded back first, in one.
void expectWholePieces(const support::MemoryOutputStream& out, bool file) {
  if (out.text.empty()) {
    EXPECT_EQ(out.writes, 0);
    return;
  }
  const size_t most = file ? 1 : 1 + out.text.size() / lua::LuaTable::WRITE_PIECE;
  EXPECT_GE(out.writes, 1);
  EXPECT_LE(static_cast<size_t>(out.writes), most) << out.text.size() << " bytes";
}

class Writer : public ::testing::Test {
protected:
  void SetUp() override {
    support::MemoryInputStream chains("chains.lua", kChains);
    state.compile(nullptr, chains, chains.available(), "chains.lua");
  }

  // The table that the expression builds (in the global environment).
  lua::LuaTable table(const std::string& expression) {
    support::MemoryInputStream in("make.lua", "made = " + expression);
    state.compile(nullptr, in, in.available(), "make.lua");
    return state.globals().getTable("made");
  }

  std::string written(const lua::LuaTable& t, int indent = 0, bool comma = false) {
    support::MemoryOutputStream out;
    t.write(out, indent, comma);
    expectWholePieces(out, !comma);
    return out.text;
  }

  std::string dumpOf(const lua::LuaTable& t) { return support::luaDumpOf(state, t); }

  // Writes t to a file, loads it back with the engine and with stock lua5.1,
  // and checks that both give t's dump.
  void roundTrip(const lua::LuaTable& t, const std::string& what) {
    std::string source = written(t);
    dir.write("data.lua", source);

    lua::LuaTable back(&state);
    support::MemoryInputStream in("data.lua", source);
    back.compileData(in);
    std::string expected = dumpOf(t);
    EXPECT_EQ(dumpOf(back), expected) << what << "\n" << source;

    dir.write("dump.lua", std::string(support::kLuaDump) +
                              "local t = {} local f = assert(loadfile(arg[1])) setfenv(f, t) f() "
                              "io.write(dump(t))");
    int status = 0;
    std::string stock =
        scripttest::shellOutput("lua5.1 '" + dir / "dump.lua" + "' '" + dir / "data.lua" + "'", &status);
    ASSERT_EQ(status, 0) << what << ": " << stock;
    EXPECT_EQ(support::canonicalDump(stock), expected) << what << "\n" << source;
  }

  support::LogCapture quiet;
  support::TempFolder dir;
  lua::LuaState state;
};

TEST_F(Writer, KeepsTheLayoutOfFilesAndNestedTables) {
  struct Case {
    const char* table;
    const char* text;
  } cases[] = {
      {"{a = 1}", "a = 1\n"},
      {"{b = true}", "b = true\n"},
      {"{no = false}", "no = false\n"},
      {"{x = 2.5}", "x = 2.5\n"},
      {"{s = 'text'}", "s = \"text\"\n"},
      {"{cfg = {n = 1}}", "cfg = {\n    n = 1,\n\n}\n"},
      {"{list = {1, 2, 3}}", "list = {\n    1,2,3\n}\n"},
      {"{empty = {}}", "empty = {\n\n}\n"},
      {"{f = print}", "f = nil\n"},
      {"{_G = _G}", ""},
      {"{a = {b = {c = 'x'}}}", "a = {\n    b = {\n        c = \"x\",\n\n    },\n\n}\n"},
      {"{a = {_G = _G}}", "a = {\n\n}\n"},
      {"{l = {{1}, {}}}", "l = {\n    {\n        1\n    },{\n\n    }\n}\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(written(table(c.table)), c.text) << c.table;
  // Traversal order, one line each.
  lua::LuaTable two = table("{a = 1, b = true}");
  std::string text = written(two);
  EXPECT_TRUE(text == "a = 1\nb = true\n" || text == "b = true\na = 1\n") << text;
  EXPECT_EQ(written(table("{n = 1}"), 2, true), "  n = 1,\n");
}

TEST_F(Writer, WritesTheValueOnTopOfTheStack) {
  struct Case {
    const char* value;
    int indent;
    const char* text;
  } cases[] = {
      {"true", 0, "true"},
      {"2.5", 0, "2.5"},
      {"'a\"b'", 0, "\"a\\\"b\""},
      {"print", 0, "nil"},
      {"{n = 1}", 2, "{\n      n = 1,\n\n  }"},
      {"{1, 2}", 0, "{\n    1,2\n}"},
  };
  lua_State* L = state.lua();
  for (const Case& c : cases) {
    lua::LuaTable holder = table("{v = " + std::string(c.value) + "}");
    lua::LuaStackRestore restore(L);
    holder.pushValue("v");
    support::MemoryOutputStream out;
    lua::LuaTable::writeValue(c.indent, holder, out);
    EXPECT_EQ(out.text, c.text) << c.value;
    expectWholePieces(out, false);
    EXPECT_EQ(lua_gettop(L), 1) << c.value;
  }
  support::MemoryOutputStream out;
  lua::LuaTable::writeValue(0, state.globals(), out);
  EXPECT_EQ(out.text, "nil");
  expectWholePieces(out, false);
  // Lists nested in lists that need more registers than a function has,
  // as the value of an assignment.
  {
    lua::LuaTable holder = table("{v = chain(5, 49, 50)}");
    lua::LuaStackRestore restore(L);
    holder.pushValue("v");
    support::MemoryOutputStream value;
    lua::LuaTable::writeValue(0, holder, value);
    lua::LuaTable back(&state);
    support::MemoryInputStream in("value.lua", "v = " + value.text);
    back.compileData(in);
    EXPECT_EQ(dumpOf(back), dumpOf(holder));
  }
  // A table inside itself is refused before anything is written.
  lua::LuaTable looped = table("{} made.self = made");
  lua::LuaStackRestore restore(L);
  state.pushTable(&looped);
  support::MemoryOutputStream refused;
  EXPECT_EQ(luaError([&] { lua::LuaTable::writeValue(0, looped, refused); }),
            "Cannot write a table that contains itself");
  EXPECT_EQ(refused.writes, 0);
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(Writer, WritesKeysThatAreNotNamesInBrackets) {
  struct Case {
    const char* table;
    const char* text;
  } cases[] = {
      {"{t = {['my key'] = 1}}", "t = {\n    [\"my key\"] = 1,\n\n}\n"},
      {"{t = {['end'] = 1}}", "t = {\n    [\"end\"] = 1,\n\n}\n"},
      {"{t = {['1st'] = 1}}", "t = {\n    [\"1st\"] = 1,\n\n}\n"},
      {"{t = {[''] = 1}}", "t = {\n    [\"\"] = 1,\n\n}\n"},
      {"{t = {[2] = 'b'}}", "t = {\n    [2] = \"b\",\n\n}\n"},
      {"{t = {[1.5] = 1}}", "t = {\n    [1.5] = 1,\n\n}\n"},
      {"{t = {[true] = 1}}", "t = {\n    [true] = 1,\n\n}\n"},
      {"{t = {[-1/0] = 1}}", "t = {\n    [-1/0] = 1,\n\n}\n"},
      {"{t = {10, 20, x = 1}}", "t = {\n    [1] = 10,\n    [2] = 20,\n    x = 1,\n\n}\n"},
      // Keys that cannot be written back are left out.
      {"{t = {[print] = 1, [{}] = 2}}", "t = {\n\n}\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(written(table(c.table)), c.text) << c.table;
}

TEST_F(Writer, WritesNumbersAsTheShortestTextThatReadsBack) {
  // Python's float32 narrowing is the reference.
  std::vector<std::string> values = {"1",     "-7",        "2.5",         "0.1",    "1/3",
                                     "1234567", "16777216", "3.4028235e38", "1e-38", "1.4e-45",
                                     "-2.5e-10", "123456.7", "0"};
  std::vector<std::string> expected = support::pythonLines(
      "import struct, sys\n"
      "for v in sys.argv[1:]:\n"
      "  x = struct.unpack(\"f\", struct.pack(\"f\", eval(v)))[0]\n"
      "  for p in range(6, 10):\n"
      "    s = \"%.*g\" % (p, x)\n"
      "    if struct.unpack(\"f\", struct.pack(\"f\", float(s)))[0] == x: break\n"
      "  print(s)\n",
      values);
  ASSERT_EQ(expected.size(), values.size()) << "python3 failed";
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(written(table("{n = " + values[i] + "}")), "n = " + expected[i] + "\n") << values[i];
  EXPECT_EQ(written(table("{a = 1/0}")), "a = 1/0\n");
  EXPECT_EQ(written(table("{a = -1/0}")), "a = -1/0\n");
  EXPECT_EQ(written(table("{a = 0/0}")), "a = 0/0\n");
  // Negative zero (here -1 / inf) is written as 0: the interpreter keeps one
  // constant for 0 and -0 per chunk, so a "-0" could turn other zeros negative.
  EXPECT_EQ(written(table("{a = -1/1e39}")), "a = 0\n");
  EXPECT_EQ(written(table("{t = {[-1/1e39] = 0, [1] = -1/1e39}}")), "t = {\n    [0] = 0,\n    [1] = 0,\n\n}\n");
}

TEST_F(Writer, EscapesStrings) {
  EXPECT_EQ(written(table("{s = 'a\"b\\\\c\\nd\\re\\tf\\0g\\1h\\127\\200'}")),
            "s = \"a\\\"b\\\\c\\nd\\re\\tf\\000g\\001h\\127\xc8\"\n");
}

// "local alike = {...} ": 10,000 strings that share one hash chain
// (datafiles::collidingShortNames).
std::string alikeList() {
  std::string list = "local alike = {";
  for (const std::string& name : datafiles::collidingShortNames(10000))
    list += datafiles::luaQuoted(name) + ",";
  return list + "} ";
}

// Every byte, alone and before each kind of byte that could be read as part
// of its escape (a digit), quoted and read back by stock lua5.1: the same
// bytes. The writer's strings are quoted so.
TEST_F(Writer, QuotedStringsReadBackAsTheirBytes) {
  const std::string after[] = {"", "0", "1", "2", "5", "9", "x", "\\"};
  std::vector<std::string> texts;
  for (int c = 0; c < 256; ++c)
    for (const std::string& next : after)
      texts.push_back(std::string(1, static_cast<char>(c)) + next);
  std::string source = "return {\n";
  for (const std::string& text : texts) {
    std::string quoted;
    lua::appendQuoted(quoted, text.data(), text.size());
    EXPECT_EQ(std::string::npos, quoted.find('\n')) << "one line: " << quoted;
    source += quoted + ",\n";
  }
  dir.write("texts.lua", source + "}\n");
  dir.write("bytes.lua", "for _, s in ipairs(dofile(arg[1])) do "
                         "io.write((s:gsub('.', function(c) return string.format('%02x', c:byte()) "
                         "end)), '\\n') end");
  int status = 0;
  const std::string stock = scripttest::shellOutput(
      "lua5.1 '" + dir / "bytes.lua" + "' '" + dir / "texts.lua" + "'", &status);
  ASSERT_EQ(status, 0) << stock;
  std::istringstream lines(stock);
  std::string line;
  size_t i = 0;
  for (; std::getline(lines, line) && i < texts.size(); ++i) {
    std::string hex;
    for (unsigned char c : texts[i]) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    EXPECT_EQ(line, hex) << "byte " << i / 8;
  }
  EXPECT_EQ(i, texts.size());
  // The writer's strings, long ones escaped in pieces: the same text.
  std::string all;
  while (all.size() < 3 * lua::LuaTable::WRITE_PIECE)
    for (const std::string& text : texts)
      all += text;
  lua::LuaTable made(&state);
  lua_State* L = state.lua();
  state.pushTable(&made);
  lua_pushlstring(L, all.data(), all.size());
  lua_setfield(L, -2, "s");
  lua_pop(L, 1);
  std::string quoted;
  lua::appendQuoted(quoted, all.data(), all.size());
  EXPECT_EQ(written(made), "s = " + quoted + "\n");
}

// The text reaches the stream in whole pieces, from every way of writing,
// and all of it: what was written loads back to the table.
TEST_F(Writer, HandsTheStreamWholePieces) {
  enum How { File, Inside, Value };
  const struct {
    const char* what;
    const char* value; // made.v
    How how;
    int indent;
  } cases[] = {
      {"a file", "{} for i = 1, 20000 do made.v['key' .. i] = i / 7 end", File, 0},
      {"the inside of a constructor", "{} for i = 1, 20000 do made.v[i] = 'item ' .. i end",
       Inside, 0},
      {"the inside of a constructor, indented and held",
       "{} for i = 1, 20000 do made.v[i] = {i, 'x\\1' .. i} end", Inside, 4},
      {"a table as a value", "{} for i = 1, 20000 do made.v['k' .. i] = {n = i} end", Value, 0},
      {"a long string as a value", "string.rep('ab\\0012\\n', 60000)", Value, 0},
      {"a short string as a value", "'short'", Value, 0},
  };
  lua_State* L = state.lua();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lua::LuaTable made = table(std::string("{} made.v = ") + c.value);
    support::MemoryOutputStream out;
    std::string source;
    if (c.how == Value) {
      lua::LuaStackRestore restore(L);
      made.pushValue("v");
      lua::LuaTable::writeValue(c.indent, made, out);
      source = "v = " + out.text;
    } else {
      made.write(out, c.indent, c.how == Inside);
      source = c.how == File ? out.text : "return {\n" + out.text + "\n}";
    }
    expectWholePieces(out, c.how == File);
    lua::LuaTable back(&state);
    if (c.how == Inside) {
      support::MemoryInputStream in("inside.lua", "v = (function() " + source + " end)()");
      ASSERT_EQ(luaError([&] { back.compile(in); }), "(no exception)");
    } else {
      support::MemoryInputStream in("written.lua", source);
      ASSERT_EQ(luaError([&] { back.compileData(in); }), "(no exception)");
    }
    if (c.how == Inside) {
      lua::LuaTable inside = back.getTable("v");
      EXPECT_EQ(dumpOf(inside), dumpOf(made));
    } else {
      EXPECT_EQ(dumpOf(back), dumpOf(made));
    }
  }
}

const char* const kLoadsBack = "Cannot write a file that does not load back: (the written file): "
                               "refused: its strings or keys hash alike";

TEST_F(Writer, RefusesWhatCannotBeWrittenBeforeWritingAnything) {
  struct Case {
    std::string setup;
    const char* message;
  } cases[] = {
      {"made = {a = {}} made.a.b = made", "Cannot write a table that contains itself"},
      {"made = {a = 1} made.self = made", "Cannot write a table that contains itself"},
      {"made = {x = 1, ['my key'] = 2}", "Cannot write the key my key as a name in a Lua file"},
      {"made = {x = 1, ['and'] = 2}", "Cannot write the key and as a name in a Lua file"},
      {"made = {1}", "Cannot write the key 1 as a name in a Lua file"},
      {"made = {} local t = made for i = 1, 101 do t.n = {} t = t.n end",
       "Cannot write tables nested deeper than 100 levels"},
      // Shared tables are written each time they are reached: 2^40 entries.
      {"made = {} local t = {1} for i = 1, 40 do t = {t, t} end made.t = t",
       "Cannot write more than 16 MB of Lua source"},
      {"made = {} local s = string.rep('x', 2^20) for i = 1, 17 do made['s' .. i] = s end",
       "Cannot write more than 16 MB of Lua source"},
      // Strings that share one hash chain, as keys and as a list's values
      // (the string table's chains): such a file would be refused when it
      // is loaded back, and set aside.
      {alikeList() + "made = {t = {}} for i = 1, #alike do made.t[alike[i]] = 1 end", kLoadsBack},
      {alikeList() + "made = {list = alike}", kLoadsBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup.size() > 200 ? c.setup.substr(c.setup.size() - 100) : c.setup);
    support::MemoryInputStream in("make.lua", c.setup);
    state.compile(nullptr, in, in.available(), "make.lua");
    support::MemoryOutputStream out;
    EXPECT_EQ(luaError([&] { state.globals().getTable("made").write(out, 0, false); }), c.message);
    EXPECT_EQ(out.writes, 0);
    EXPECT_EQ(lua_gettop(state.lua()), 0);
  }
  // The inside of a constructor (with commas) is one function's: it cannot
  // be written in parts.
  lua::LuaTable large = table("{} for i = 1, 140000 do made['k' .. i] = true end");
  support::MemoryOutputStream out;
  EXPECT_EQ(luaError([&] { large.write(out, 4, true); }),
            "Cannot write more than 131072 constants inside one table constructor");
  EXPECT_EQ(out.writes, 0);
  EXPECT_EQ(lua_gettop(state.lua()), 0);
}

// No write passes the 16 MB that a per-user file may hold (what compileData
// reads): the escapes of control bytes (four bytes each) and the brackets of
// number keys, which the count before writing leaves out, are counted too.
// Up to the bound a table is written and loads back as data.
TEST_F(Writer, NothingWrittenPassesWhatAPerUserFileMayHold) {
  const size_t most = lua::LuaTable::MAX_SOURCE_BYTES;
  // "s = \"<n escapes>\"\n": 4 n + 7 bytes.
  const size_t escapes = (most - 7) / 4;
  struct Case {
    std::string what;
    std::string setup;
    const char* message; // null: written, of size bytes
    size_t size;
  } cases[] = {
      {"control bytes to the bound",
       "made = {s = string.rep('\\1', " + std::to_string(escapes) + ")}", nullptr, 4 * escapes + 7},
      {"control bytes past the bound",
       "made = {s = string.rep('\\1', " + std::to_string(escapes + 1) + ")}",
       "Cannot write more than 16 MB of Lua source", 0},
      {"600,000 number keys",
       "made = {t = {}} for i = 1, 600000 do made.t[i + 0.5] = -1/3 end",
       "Cannot write more than 16 MB of Lua source", 0},
      {"300,000 number keys",
       "made = {t = {}} for i = 1, 300000 do made.t[i + 0.5] = -1/3 end", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::MemoryInputStream in("make.lua", c.setup);
    state.compile(nullptr, in, in.available(), "make.lua");
    lua::LuaTable made = state.globals().getTable("made");
    support::MemoryOutputStream out;
    std::string error = luaError([&] { made.write(out, 0, false); });
    if (c.message) {
      EXPECT_EQ(error, c.message);
      EXPECT_EQ(out.writes, 0);
      continue;
    }
    ASSERT_EQ(error, "(no exception)");
    EXPECT_LE(out.text.size(), most);
    if (c.size) {
      EXPECT_EQ(out.text.size(), c.size);
    }
    lua::LuaTable back(&state);
    support::MemoryInputStream saved("settings.lua", out.text);
    ASSERT_EQ(luaError([&] { back.compileData(saved); }), "(no exception)");
    EXPECT_EQ(back.size(), made.size());
  }
}

TEST_F(Writer, StreamErrorsPassThrough) {
  class Failing : public io::OutputStream {
  public:
    void write(const void*, int) override { throw io::IOException(lang::Format("disk full")); }
    lang::String toString() const override { return "failing"; }
  } out;
  EXPECT_THROW(table("{a = 1}").write(out, 0, false), io::IOException);
  EXPECT_EQ(lua_gettop(state.lua()), 0);
}

TEST_F(Writer, RoundTripsThroughTheEngineAndStockLua) {
  const char* fixed[] = {
      "{ints = {1, 2, 3, 16777216, -7, 0}, floats = {0.1, 1/3, 1234567, 3.4e38, 1e-38, 1.4e-45, "
      "-2.5e-10}}",
      "{specials = {inf = 1/0, ninf = -1/0}, flags = {yes = true, no = false}}",
      "{strings = {'plain', 'quote\"', 'back\\\\slash', 'line\\nbreak', 'tab\\t', 'nul\\0byte', "
      "'\\1\\2\\31\\127', '\\200\\255 bytes'}}",
      "{keys = {['with space'] = 1, ['end'] = 2, [''] = 3, ['1abc'] = 4, [1.5] = 5, [-3] = 6, "
      "[true] = 7, [false] = 8, [1e30] = 9, [1/0] = 10}}",
      "{sparse = {[1] = 'a', [3] = 'c', [100] = 'z'}, mixed = {10, 20, 30, name = 'm', [5] = 50}}",
      "{nested = {a = {b = {c = {d = {}}}}}, list = {{1, 2}, {x = {}}, {}}}",
      "(function() local s = {v = 1} return {one = s, two = {s, s}} end)()",
      "(function() local t = {} local c = t for i = 1, 99 do c.n = {i} c = c.n end return {deep = t} "
      "end)()",
  };
  for (const char* expression : fixed)
    try {
      roundTrip(table(expression), expression);
    } catch (const lang::Throwable& e) {
      ADD_FAILURE() << expression << ": " << e.getMessageText().c_str();
    }

  // Random nests of numbers, strings, booleans and tables under random keys.
  const char* kRandom = R"((function(seed)
    math.randomseed(seed)
    local function str()
      local b = {}
      for i = 1, math.random(0, 12) do b[i] = string.char(math.random(0, 255)) end
      return table.concat(b)
    end
    local function num()
      local r = math.random(1, 4)
      if r == 1 then return math.random(-100000, 100000) end
      if r == 2 then return (math.random() - 0.5) * 10 ^ math.random(-30, 30) end
      if r == 3 then return math.random(1, 1000) / 7 end
      return math.random() end
    local function key()
      local r = math.random(1, 3)
      if r == 1 then return str() end
      if r == 2 then return num() end
      return math.random(1, 8)
    end
    local function value(depth)
      local r = math.random(1, depth < 4 and 5 or 4)
      if r == 1 then return num() end
      if r == 2 then return str() end
      if r == 3 then return math.random(0, 1) == 1 end
      if r == 4 then return num() end
      local t = {}
      for i = 1, math.random(0, 6) do t[key()] = value(depth + 1) end
      return t
    end
    local top = {}
    for i = 1, 8 do top['f' .. i] = value(0) end
    return top
  end))";
  for (int seed = 1; seed <= 8; ++seed)
    try {
      roundTrip(table(std::string(kRandom) + "(" + std::to_string(seed) + ")"),
                "seed " + std::to_string(seed));
    } catch (const lang::Throwable& e) {
      ADD_FAILURE() << "seed " << seed << ": " << e.getMessageText().c_str();
    }
}


// Lists nested in lists hold registers of the function that reads them
// (the items since the last batch of 50 was stored, at most 49 a level):
// the writer keeps them below the compiler's 249, so each of these loads.
TEST_F(Writer, ListsNestedInListsLoadBack) {
  struct Fixed {
    const char* expression;
    // Whether it is written as plain lists (no "[key] =" line), as before.
    bool asLists;
  } fixed[] = {
      // Five lists of 49 numbers, each the next one's 50th item: 250 registers.
      {"{a = chain(5, 49, 50)}", false},
      // 249 registers: the last that plain lists may take.
      {"{a = (function() local t = chain(5, 49, 50) t[50][50][50][50][49] = nil return t end)()}",
       true},
      {"{a = chain(4, 49, 50)}", true},
      {"{a = chain(5, 50, 51)}", true},
      {"{a = chain(6, 49, 50, leaves.specials)}", false},
      {"{a = mixedChain(8, 49, 50)}", false},
      // The deepest nesting the writer takes, each list's 50th item the next.
      {"{a = chain(100, 49, 50)}", false},
      {"{a = chain(100, 100, 50, leaves.specials)}", false},
  };
  for (const Fixed& c : fixed)
    try {
      lua::LuaTable t = table(c.expression);
      EXPECT_EQ(written(t).find("] = ") == std::string::npos, c.asLists) << c.expression;
      roundTrip(t, c.expression);
    } catch (const lang::Throwable& e) {
      ADD_FAILURE() << c.expression << ": " << e.getMessageText().c_str();
    }
}

// Lists about a batch long, the next list at the batch's edges, at the
// start and at the end, as deep as fills the registers and beyond: one test
// per depth, so that each stays well within a test's time in the sanitizer
// build.
class NestedLists : public Writer, public ::testing::WithParamInterface<int> {};

TEST_P(NestedLists, LoadBackInTheEngineAndStockLua) {
  std::string levels = std::to_string(GetParam());
  for (int length : {1, 48, 49, 50, 51, 99, 100, 101})
    for (int at : {1, 49, 50, 51, 101}) {
      if (at > length + 1)
        continue;
      std::string shape = levels + ", " + std::to_string(length) + ", " + std::to_string(at);
      std::string expression =
          "{a = chain(" + shape + ", leaves.mixed), b = {inner = mixedChain(" + shape + ")}}";
      try {
        roundTrip(table(expression), expression);
      } catch (const lang::Throwable& e) {
        ADD_FAILURE() << expression << ": " << e.getMessageText().c_str();
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, NestedLists, ::testing::Values(2, 4, 5, 6, 9));

// One Lua function takes at most 2^18 constants: tables with more keys and
// values than that are written in parts that each load.
struct LargeTable {
  const char* what;
  const char* expression;
  bool inParts;
};
void PrintTo(const LargeTable& c, std::ostream* os) { *os << c.what; }

// One test per table, so that each stays well within a test's time in the
// sanitizer build.
class LargeTables : public Writer, public ::testing::WithParamInterface<LargeTable> {};

TEST_P(LargeTables, LoadBackInTheEngineAndStockLua) {
  const LargeTable& c = GetParam();
  try {
    lua::LuaTable t = table(c.expression);
    EXPECT_EQ(written(t).find("(function()") != std::string::npos, c.inParts) << c.what;
    roundTrip(t, c.what);
  } catch (const lang::Throwable& e) {
    ADD_FAILURE() << c.what << ": " << e.getMessageText().c_str();
  }
}

INSTANTIATE_TEST_SUITE_P(Writer, LargeTables, ::testing::ValuesIn(std::vector<LargeTable>{
      {"300000 names in a file",
       "(function() local t = {} for i = 1, 300000 do t['k' .. i] = i end return t end)()", true},
      {"300000 numbers in a list",
       "(function() local t = {} for i = 1, 300000 do t[i] = i + 0.5 end return {list = t} end)()",
       true},
      {"300000 strings under keys that are not names",
       "(function() local t = {} for i = 1, 300000 do t['key ' .. i] = 'v' .. i end "
       "return {map = t} end)()",
       true},
      {"100000 small records",
       "(function() local t = {} for i = 1, 100000 do t['o' .. i] = {x = i, y = -i, n = 'o' .. i} "
       "end return {objects = t} end)()",
       true},
      {"a large table inside a large one beside a small one",
       "(function() local a, b = {}, {} for i = 1, 200000 do a[i] = -i b['b' .. i] = i end "
       "b.inner = a return {outer = b, small = {1, 2, 3}} end)()",
       true},
      // Parts start a function of their own, with registers of its own.
      {"nested lists in a file written in parts",
       "(function() local t = {} for i = 1, 140000 do t['k' .. i] = true end "
       "t.lists = chain(5, 49, 50) return t end)()",
       true},
      {"nested lists in a table written in parts",
       "(function() local t = {} for i = 1, 70000 do t['k' .. i] = i end "
       "t.lists = chain(6, 49, 50, leaves.mixed) return {big = t} end)()",
       true},
      {"nested lists around a list written in parts that holds more",
       "(function() local c = chain(4, 49, 50) local big = {} for i = 1, 70000 do big[i] = i + 0.5 "
       "end big[70001] = chain(5, 49, 50) c[50][50][50][50] = big return {lists = c} end)()",
       true},
      {"50000 fields and flags, written as usual",
       "(function() local t = {} for i = 1, 50000 do t['f' .. i] = i % 2 == 0 end "
       "return {flags = t, n = 50000} end)()",
       false},
}),
                         support::NamedByWhat());

} // namespace
