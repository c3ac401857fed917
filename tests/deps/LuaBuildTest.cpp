// The interpreter as the engine builds it: 32-bit float numbers printed with
// "%.6g", and errors raised as C++ exceptions that pcall catches.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "../lua/DataFileShapes.h"
#include "lang/Exception.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

namespace {

class LuaBuild : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
  }
  void TearDown() override { lua_close(L); }

  // Runs chunk, which must succeed, and returns its single result as text.
  std::string eval(const char* chunk) {
    const int top = lua_gettop(L);
    EXPECT_EQ(luaL_loadstring(L, chunk), 0) << chunk;
    EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0) << chunk << ": " << lua_tostring(L, -1);
    std::string result = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                         : lua_isstring(L, -1) ? lua_tostring(L, -1)
                                               : luaL_typename(L, -1);
    lua_settop(L, top);
    return result;
  }

  lua_State* L = nullptr;
};

int throwEngineException(lua_State*) {
  throw lang::Exception(lang::Format("native failure"));
}

int throwStdException(lua_State*) { throw std::runtime_error("std failure"); }

} // namespace

TEST_F(LuaBuild, NumbersAreSinglePrecision) {
  EXPECT_EQ(sizeof(lua_Number), sizeof(float));
  EXPECT_EQ(eval("return tostring(1/3)"), "0.333333");
  EXPECT_EQ(eval("local x = 16777217 return x == 16777216"), "true");
  EXPECT_EQ(eval("return string.format('%d', 16777217)"), "16777216");
  EXPECT_EQ(eval("return tostring(16777217)"), "1.67772e+07");
  EXPECT_EQ(eval("return tostring(tonumber('0.1') * 3)"), "0.3");
  EXPECT_EQ(eval("return tostring(2^24 + 1 - 2^24)"), "0");
  EXPECT_EQ(eval("return 7 % 3 .. ',' .. -7 % 3"), "1,2");
}

TEST_F(LuaBuild, NumberFromTheHostKeepsFloatPrecision) {
  lua_pushnumber(L, 16777217.0);
  EXPECT_EQ(lua_tonumber(L, -1), 16777216.0f);
  lua_pop(L, 1);
}

TEST_F(LuaBuild, PcallCatchesCppExceptionsFromNatives) {
  lua_register(L, "engineFails", throwEngineException);
  lua_register(L, "stdFails", throwStdException);
  EXPECT_EQ(eval("return (pcall(engineFails))"), "false");
  EXPECT_EQ(eval("return (pcall(stdFails))"), "false");
  // Ordinary script errors still carry their message.
  EXPECT_EQ(eval("local ok, e = pcall(error, 'boom', 0) return e"), "boom");
}

TEST_F(LuaBuild, InterpreterStaysUsableAfterManyCaughtExceptions) {
  lua_register(L, "engineFails", throwEngineException);
  EXPECT_EQ(eval("local n = 0 "
                 "for i = 1, 1000 do if not pcall(engineFails) then n = n + 1 end end "
                 "return n"),
            "1000");
  EXPECT_EQ(eval("local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end "
                 "return f(150)"),
            "150");
}

// Indexing takes entries that are there inline: every other case (nil,
// metamethods, keys outside the array part, non-tables) must still reach
// the interpreter's own lookup.
TEST_F(LuaBuild, IndexingFindsEntriesAndFallsBackToMetamethods) {
  struct Case {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"local t = {10, 20, 30} return t[1] + t[3]", "40"},
      {"local t = {10, 20, 30} return tostring(t[0]) .. tostring(t[4]) .. tostring(t[-1])",
       "nilnilnil"},
      {"local t = {10, 20, 30} return tostring(t[1.5]) .. tostring(t[2.0])", "nil20"},
      {"local t = {10, 20, [2.5] = 'h', [100] = 'far'} return t[2.5] .. t[100]", "hfar"},
      {"local t = {x = 'field'} local k = 'x' return t[k] .. t.x", "fieldfield"},
      {"local t = setmetatable({1}, {__index = function(_, k) return 'mt' .. k end}) "
       "return t[1] .. t[2] .. t.y",
       "1mt2mty"},
      {"local base = {5, 6, 7} local t = setmetatable({1}, {__index = base}) return t[1] + t[3]",
       "8"},
      {"local t = {nil, 2} return tostring(t[1]) .. t[2]", "nil2"},
      {"local t = {} t[1e9] = 'big' return t[1e9] .. tostring(t[0/0])", "bignil"},
      {"local s = 'abc' return s.len(s)", "3"},
      {"local ok, m = pcall(function() local n = 5 return n[1] end) return tostring(ok)", "false"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eval(c.chunk), c.result) << c.chunk;
}

namespace {

// What chunk, a function body that returns a string, returns in stock
// lua5.1 (run by the installed interpreter).
std::string stockResult(const std::string& chunk) {
  support::TempFolder dir;
  dir.write("order.lua", "io.write((function() " + chunk + " end)())");
  int status = 0;
  std::string stock = support::shellOutput("lua5.1 '" + dir / "order.lua" + "'", &status);
  EXPECT_EQ(status, 0) << stock;
  return stock;
}

// "local alike = {...}\n": count strings of 24 bytes that share one chain
// of Lua 5.1's hash (datafiles::collidingShortNames).
std::string alikeList(size_t count) {
  std::string list = "local alike = {";
  for (const std::string& name : datafiles::collidingShortNames(count))
    list += datafiles::luaQuoted(name) + ",";
  return list + "}\n";
}

} // namespace

// Tables of string keys shorter than 32 bytes and lists traverse in stock
// lua5.1's order (pairs, and so the entries of saved files): keys that
// share one hash chain, tables grown through many resizes, keys removed
// and others added, a list with string keys beside it. Neither the count
// of steps along the chains nor resizes that put keys back without
// looking them up change it.
TEST_F(LuaBuild, TablesTraverseInStockLuasOrder) {
  const std::string script = alikeList(301) + R"(
local function order(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = tostring(k) end
  return table.concat(keys, ' ')
end
local shapes = {}
local t = {} for i = 1, 1000 do t['k' .. i] = i end
shapes[#shapes + 1] = order(t)
local c = {} for i = 0, 300 do c[alike[i + 1]] = i end
shapes[#shapes + 1] = order(c)
local d = {} for i = 1, 600 do d['x' .. i] = i end
for i = 1, 600, 3 do d['x' .. i] = nil end
for i = 1, 300 do d['y' .. i] = i d[alike[i]] = i end
shapes[#shapes + 1] = order(d)
local m = {} for i = 1, 100 do m[i] = i end
for i = 1, 100 do m['s' .. i] = i m[alike[i]] = i end
shapes[#shapes + 1] = order(m)
return table.concat(shapes, '\n')
)";
  std::string ours = eval(script.c_str());
  EXPECT_EQ(ours, stockResult(script));
  EXPECT_GT(ours.size(), 10000u);
}

// Random insertions and removals of keys of each length under 32 bytes,
// with full collections between them (which make removed keys dead, so
// that a key added again may take another node): after each 500 steps the
// table traverses in stock lua5.1's order. One line a length and moment:
// the count of keys and a digest of their order.
TEST_F(LuaBuild, TablesWithRemovalsAndCollectionsTraverseInStockLuasOrder) {
  const std::string script = R"(
collectgarbage('stop')
local x = 1
local function random(n) x = (x * 137 + 187) % 65536 return x % n end
local function key(len, i)
  local b = {}
  for at = 1, len do b[at] = string.char(97 + i % 26) i = math.floor(i / 26) end
  return table.concat(b)
end
local lines = {}
for len = 1, 31 do
  local t = {}
  for step = 1, 3000 do
    local r, i = random(10), random(2000)
    if r < 6 then t[key(len, i)] = i
    elseif r < 9 then t[key(len, i)] = nil
    else collectgarbage('collect') collectgarbage('stop') end
    if step % 500 == 0 then
      local n, digest = 0, 0
      for _, v in pairs(t) do n = n + 1 digest = (digest * 31 + v) % 65521 end
      lines[#lines + 1] = len .. ' ' .. step .. ' ' .. n .. ' ' .. digest
    end
  end
end
return table.concat(lines, '\n')
)";
  std::string ours = eval(script.c_str());
  std::string stock = stockResult(script);
  std::istringstream oursLines(ours), stockLines(stock);
  std::string a, b;
  int lines = 0;
  while (std::getline(stockLines, b)) {
    ASSERT_TRUE(std::getline(oursLines, a)) << "ours ends before " << b;
    EXPECT_EQ(a, b) << "length, step, keys, digest of their order";
    ++lines;
  }
  EXPECT_EQ(lines, 31 * 6);
}

// A string takes the heap bytes that it takes in stock lua5.1, whatever its
// length, so that the collector runs at the moments it runs there (and the
// order of tables with removed keys stays stock's). Measured on a second
// pass, of new strings, with the string table grown beforehand: its
// resizes come at other moments, for the strings that each interpreter
// holds at its start.
TEST_F(LuaBuild, StringsTakeTheBytesTheyTakeInStockLua) {
  const std::string script = R"(
collectgarbage('stop')
local kept = {}
for i = 1, 40000 do kept[i] = 'grow' .. (100000 + i) end
for i = 1, 40000 do kept[i] = false end
local sizes
for pass = 1, 2 do
  sizes = {}
  for _, len in ipairs({4, 9, 31, 32, 100, 4096, 5000}) do
    local before = collectgarbage('count')
    for i = 1, 1000 do
      kept[i] = string.rep('s', len - 4) .. string.format('%04d', 1000 * pass + i)
    end
    local bytes = (collectgarbage('count') - before) * 1024
    sizes[#sizes + 1] = len .. ':' .. math.floor(bytes / 1000 + 0.5)
    for i = 1, 1000 do kept[i] = false end
  end
end
return table.concat(sizes, ' ')
)";
  std::string ours = eval(script.c_str());
  EXPECT_EQ(ours, stockResult(script));
  EXPECT_NE(ours.find("5000:"), std::string::npos) << ours;
}
