// The interpreter's bounded heap: the bound for the memory a process has
// left, the refusals past it, and the garbage collected once a script ran
// out of memory, whichever way its error reached the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ScriptTestSupport.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/ScriptHeap.h"
#include "platform/Heap.h"
#include "support/LogCapture.h"
#include "support/TestNames.h"

namespace {

const std::size_t MB = std::size_t(1) << 20;
const std::size_t GB = std::size_t(1) << 30;

TEST(ScriptHeap, TheBoundLeavesAMarginOfTheRoom) {
  const struct {
    const char* what;
    std::size_t room;
    std::size_t expected;
  } cases[] = {
      {"no room told: unbounded", 0, static_cast<std::size_t>(PTRDIFF_MAX)},
      {"a small container: half", 256 * MB, 128 * MB},
      {"1 GB: half", GB, 512 * MB},
      // ulimit -v 4000000 with a GL driver's 2.4 GB mapped.
      {"the address space that a limit leaves", 1600000 * 1024, 1600000 * 1024 / 2},
      {"4 GB: less 512 MB and a quarter", 4 * GB, 2 * GB + 512 * MB},
      {"24 GB", 24 * GB, 17 * GB + 512 * MB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::scriptMemory(c.room), c.expected);
  }
}

TEST(ScriptHeap, RefusesPastItsBoundAndNeverASmallerBlock) {
  lua::ScriptHeap heap(1000);
  void* a = lua::ScriptHeap::allocate(&heap, nullptr, 0, 600);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(heap.takeRefusal());
  EXPECT_EQ(lua::ScriptHeap::allocate(&heap, nullptr, 0, 401), nullptr);
  EXPECT_EQ(lua::ScriptHeap::allocate(&heap, a, 600, 1001), nullptr);
  EXPECT_TRUE(heap.takeRefusal());
  EXPECT_FALSE(heap.takeRefusal());
  EXPECT_EQ(heap.bytes(), 600u);
  a = lua::ScriptHeap::allocate(&heap, a, 600, 1000);
  ASSERT_NE(a, nullptr);
  a = lua::ScriptHeap::allocate(&heap, a, 1000, 10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.bytes(), 10u);
  void* b = lua::ScriptHeap::allocate(&heap, nullptr, 0, 990);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(heap.takeRefusal());
  lua::ScriptHeap::allocate(&heap, a, 10, 0);
  lua::ScriptHeap::allocate(&heap, b, 990, 0);
  EXPECT_EQ(heap.bytes(), 0u);
  // A request of any size, as a damaged precompiled chunk makes.
  lua::ScriptHeap unbounded(lua::ScriptHeap::UNBOUNDED);
  EXPECT_EQ(lua::ScriptHeap::allocate(&unbounded, nullptr, 0, SIZE_MAX - 16), nullptr);
  EXPECT_TRUE(unbounded.takeRefusal());
}

// The check of a saved file loads it in an interpreter of its own, bounded
// as the one that saves: the memory room is not read again for it.
TEST(ScriptHeap, ASaveIsCheckedWithinTheBoundOfTheInterpreterThatSaves) {
  lua::LuaState state(64 * MB);
  EXPECT_EQ(lua::ScriptHeap::boundOf(state.lua()), 64 * MB);
  lua::LuaTable globals = state.globals();
  scripttest::run(globals, "t = {texts = {}} for i = 1, 2000 do t.texts[i] = ('x'):rep(1000) .. i end");
  lua::LuaTable table = globals.getTable("t");
  // A room read now would bound the check by 512 KB.
  platform::overrideMemoryRoom(MB);
  support::MemoryOutputStream out;
  std::string message = scripttest::luaError([&] { table.write(out, 0, false); });
  platform::overrideMemoryRoom(0);
  EXPECT_EQ(message, "(no exception)");
  EXPECT_GT(out.text.size(), 2000u * 1000u);
}

// Each way that a script that runs out of memory reaches the engine. The
// scripts make 2 MB strings and leave them behind, with the 2 MB that the
// interpreter's concatenation buffer then holds.
const char kExhaust[] = "local s = ('x'):rep(2 * 1024 * 1024) local t = s .. s .. s .. s .. s .. s";

struct Path {
  const char* what;
  const char* message; // the start of the error's text
  std::function<void(lua::LuaState&)> run;
  // Garbage that the error's collection must free (null: the run's own).
  std::function<void(lua::LuaState&)> garbage = nullptr;
  // The interpreter's panic, inside its throw, collects nothing: the call
  // of the next script does, before it runs.
  bool panics = false;
};
void PrintTo(const Path& c, std::ostream* os) { *os << c.what; }

void runIn(lua::LuaState& state, const std::string& text) {
  lua::LuaTable globals = state.globals();
  scripttest::run(globals, text, "exhaust.lua");
}

// Three 3 MB strings beside the lexer's 4 MB buffer: the first two stay.
std::string dataFile() {
  std::string text;
  for (char name : {'a', 'b', 'c'})
    text += std::string(1, name) + " = \"" + std::string(3 * MB, name) + "\"\n";
  return text;
}

const Path kPaths[] = {
    {"a script the engine runs", "not enough memory", [](lua::LuaState& s) { runIn(s, kExhaust); }},
    {"a level (source only)", "not enough memory",
     [](lua::LuaState& s) {
       lua::LuaTable level(&s);
       support::MemoryInputStream in("level.lua", kExhaust);
       level.compileSource(in);
     }},
    {"a per-user file, compiled", "Error while compiling Lua: not enough memory",
     [](lua::LuaState& s) {
       lua::LuaTable settings(&s);
       support::MemoryInputStream in("settings.lua", dataFile());
       settings.compileData(in);
     }},
    {"a callback the engine calls", "not enough memory",
     [](lua::LuaState& s) {
       runIn(s, std::string("function update() ") + kExhaust + " end");
       lua_getglobal(s.lua(), "update");
       s.call(0, 0);
     }},
    {"a coroutine.wrap", "[string \"exhaust.lua\"]:1: not enough memory",
     [](lua::LuaState& s) {
       runIn(s, std::string("coroutine.wrap(function() ") + kExhaust + " end)()");
     }},
    {"a pcall that raises it again", "not enough memory",
     [](lua::LuaState& s) {
       runIn(s, std::string("local ok, e = pcall(function() ") + kExhaust + " end) error(e)");
     }},
    {"a native's call of a script", "not enough memory",
     [](lua::LuaState& s) {
       lua_pushcfunction(s.lua(), scripttest::callback);
       lua_setglobal(s.lua(), "callback");
       runIn(s, std::string("callback(function() ") + kExhaust + " end)");
     }},
    // No script runs: the interpreter's panic.
    {"the engine's own push", "not enough memory",
     [](lua::LuaState& s) {
       std::string big(8 * MB, 'z');
       lua_pushlstring(s.lua(), big.data(), big.size());
     },
     [](lua::LuaState& s) { runIn(s, "junk = ('x'):rep(2 * 1024 * 1024) .. 'y' junk = nil"); },
     true},
};

class OutOfMemory : public ::testing::TestWithParam<Path> {
protected:
  // A room of 24 MB: a bound of 12 MB.
  void SetUp() override { platform::overrideMemoryRoom(24 * MB); }
  void TearDown() override { platform::overrideMemoryRoom(0); }
  support::LogCapture quiet;
};

// The kilobytes that the interpreter holds.
int heapKilobytes(lua::LuaState& state) { return lua_gc(state.lua(), LUA_GCCOUNT, 0); }

// The kilobytes that it holds after the failure of path: at once, or when
// the next script starts.
int heapKilobytesAfter(const Path& path, lua::LuaState& state) {
  if (!path.panics)
    return heapKilobytes(state);
  runIn(state, "kilobytes = collectgarbage('count')");
  return static_cast<int>(state.globals().getNumber("kilobytes"));
}

TEST_P(OutOfMemory, TheErrorIsTheInterpretersAndItsGarbageIsCollected) {
  lua::LuaState state;
  ASSERT_EQ(heapKilobytes(state) * 1024 / MB, 0u);
  lua_gc(state.lua(), LUA_GCCOLLECT, 0);
  int before = heapKilobytes(state);
  if (GetParam().garbage)
    GetParam().garbage(state);
  std::string message = scripttest::luaError([&] { GetParam().run(state); });
  EXPECT_EQ(message.rfind(GetParam().message, 0), 0u) << message;
  // Nothing of the failed script stays: not its strings, not the buffer.
  EXPECT_LT(heapKilobytesAfter(GetParam(), state) - before, 256) << "kilobytes left behind";
  // The interpreter goes on.
  EXPECT_EQ(scripttest::luaError([&] {
              runIn(state, "local s = ('x'):rep(1024 * 1024) .. 'y' big = #s");
            }),
            "(no exception)");
}

// Live data up to less than 32 KB below the bound (room for the engine's
// own small blocks, not for a path's strings), and a string table that the
// next collection halves: 100,000 names made and dropped grew it to
// 131,072 slots, the collection after them halved it once, and its next
// halving needs a block of 256 KB that the bound refuses. The collector
// stands still while the hoard fills, so that nothing of it is garbage.
const char kNearTheBound[] =
    "local names = {}\n"
    "for i = 1, 100000 do names[i] = 'name' .. i end\n"
    "names = nil\n"
    "collectgarbage()\n"
    "collectgarbage('stop')\n"
    "hoard = {}\n"
    "local pieces = {('x'):rep(65535), ('x'):rep(16383)}\n"
    "local piece\n"
    "local function fill() while true do hoard[#hoard + 1] = piece .. #hoard end end\n"
    "for i = 1, #pieces do piece = pieces[i] pcall(fill) end\n"
    "pieces, piece = nil, nil\n"
    "collectgarbage('restart')\n";

// The collection after the error is refused its own block: it ends all the
// same, and the interpreter goes on once the script lets its hoard go.
TEST_P(OutOfMemory, TheErrorIsTheInterpretersWhenLiveDataFillsTheBound) {
  lua::LuaState state;
  runIn(state, kNearTheBound);
  int before = heapKilobytes(state);
  ASSERT_GT(static_cast<std::size_t>(before) * 1024 + 64 * 1024, 12 * MB)
      << "the hoard falls short of the bound";
  std::string message = scripttest::luaError([&] { GetParam().run(state); });
  EXPECT_EQ(message.rfind(GetParam().message, 0), 0u) << message;
  EXPECT_LT(heapKilobytesAfter(GetParam(), state) - before, 256) << "kilobytes left behind";
  EXPECT_EQ(scripttest::luaError([&] {
              runIn(state, "hoard = nil collectgarbage() "
                           "local s = ('x'):rep(1024 * 1024) .. 'y' big = #s");
            }),
            "(no exception)");
}

INSTANTIATE_TEST_SUITE_P(EveryWay, OutOfMemory, ::testing::ValuesIn(kPaths), support::NamedByWhat());

} // namespace
