// Scripts stopped by a signal, in whichever thread runs, and the hook that
// serves the stop and the profiler at once. A stop stays pending until
// the process ends, so each stop runs in a child process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <type_traits>

#include "DataFileShapes.h"
#include "ScriptTestSupport.h"
#include "lauxlib.h"
#include "lang/Exception.h"
#include "lua/InterruptedException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/StopSignals.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/MemoryStreams.h"
#include "support/TempFolder.h"

#include <unistd.h>

using scripttest::luaError;
using scripttest::run;
using support::exitedWith;
using support::inChild;

namespace {

int countCalls(lua_State* L) {
  lua_pushnumber(L, lua_tonumber(L, 1) + 1);
  return 1;
}

// The error of loadData's last run, "" when it loaded.
std::string s_dataError;

// loadData(text): runs text as a per-user file; notes its error in
// s_dataError.
int loadData(lua_State* L) {
  return lua::LuaState::callNative(L, [](lua::LuaState& state, lua_State* L) -> int {
    std::string text = lua_tostring(L, 1);
    lua::LuaTable data(&state);
    support::MemoryInputStream in("data.lua", text);
    s_dataError = luaError([&] { data.compileData(in); });
    if (s_dataError == "(no exception)")
      s_dataError.clear();
    return 0;
  });
}

// The exception that f ends with: "interrupted: " and its message for a
// stop, else what luaError gives.
template <class F>
std::string endOf(F f) {
  try {
    f();
  } catch (const lua::InterruptedException& e) {
    return std::string("interrupted: ") + e.getMessageText().c_str();
  } catch (const lua::LuaException& e) {
    return e.getMessageText().c_str();
  }
  return "(no exception)";
}

class DataAndStop : public ::testing::Test {
protected:
  // A table with the natives stop (SIGTERM now), count, loadData, callback,
  // and pcall, xpcall, error, coroutine and profiler.
  lua::LuaTable scriptTable() {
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
    lua_pushcfunction(L, loadData);
    lua_setfield(L, -2, "loadData");
    lua_pushcfunction(L, scripttest::callback);
    lua_setfield(L, -2, "callback");
    for (const char* name : {"pcall", "xpcall", "error", "coroutine", "profiler"}) {
      lua_getglobal(L, name);
      lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    return env;
  }

  // The exception that running text in env ends with, as endOf gives it.
  std::string stopped(lua::LuaTable& env, const std::string& text) {
    return endOf([&] { run(env, text); });
  }

  // After a stop: no hook is left on the main thread, coroutines run
  // through, and the stop was asked for.
  void expectUsable(lua::LuaTable& env) {
    EXPECT_EQ(lua_gethook(state.lua()), nullptr);
    EXPECT_EQ(lua_gethookmask(state.lua()), 0);
    run(env, "n = 0 coroutine.wrap(function() for i = 1, 1000 do n = n + 1 end end)()");
    EXPECT_EQ(env.getNumber("n"), 1000.f);
    EXPECT_TRUE(platform::stopRequested());
  }

  lua::LuaState state;
};

// A stop signal while a script runs raises "interrupted" in the thread that
// runs then, the main one or a coroutine at any depth, and in each thread it
// returns to, also where the script catches errors; the call ends with a
// lua::InterruptedException and the interpreter stays usable. The stop is
// taken, so the signal's default action does not end the process.
TEST_F(DataAndStop, AStopInterruptsTheThreadThatRuns) {
  const char* const loops[] = {
      "stop() while true do end",
      "stop() while true do pcall(function() while true do end end) end",
      "local n = 0 while true do n = count(n) if n == 1000 then stop() end end",
      "coroutine.wrap(function() stop() while true do end end)()",
      "local co = coroutine.create(function() stop() while true do end end)\n"
      "while true do coroutine.resume(co) end",
      "coroutine.wrap(function() coroutine.wrap(function() stop() while true do end end)() end)()",
      "coroutine.wrap(function()\n"
      "  while true do pcall(coroutine.wrap(function() stop() while true do end end)) end\n"
      "end)()",
      // Made before the stop, which arrives in it after many resumes.
      "local n = 0\n"
      "local co = coroutine.wrap(function()\n"
      "  while true do n = n + 1 if n == 100 then stop() end coroutine.yield() end\n"
      "end)\n"
      "while true do pcall(co) end",
  };
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    int status = inChild([&] {
      platform::catchStopSignals();
      lua::LuaTable env = scriptTable();
      std::string error = stopped(env, loop);
      EXPECT_EQ(error.find("interrupted: "), 0u) << error;
      EXPECT_NE(error.find(": interrupted"), std::string::npos) << error;
      expectUsable(env);
    }, 10);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

// Every way a script hands an error to a handler or crosses a native
// boundary, with the stop arriving inside it: the call ends as a stop, once,
// placed at the script line where it was raised last (a handler does not
// run with the stop's hook off, which would let its loop hold the call, and
// no boundary puts a second place in front). The stop is sent in the
// innermost function; where a construct catches it, it is raised again as
// the construct returns, at the line of its call. "interrupted: " marks the
// InterruptedException.
TEST_F(DataAndStop, AStopEndsTheCallAcrossEveryBoundaryPlacedOnce) {
  const struct {
    const char* shape;
    const char* script;
    int line; // of the place in the stop's message
  } cases[] = {
      {"pcall", "pcall(function()\n  stop() while true do end\nend)\nwhile true do end", 1},
      {"xpcall body", "xpcall(function()\n  stop() while true do end\nend, function(e) return e end)\n"
       "while true do end", 1},
      {"xpcall handler, after the body's own loop",
       "xpcall(function()\n  stop() while true do end\nend, function(e)\n  while true do end\nend)", 1},
      {"xpcall handler, after an error", "xpcall(function()\n  error('x')\nend, function(e)\n"
       "  stop() while true do end\nend)", 1},
      {"xpcall handler that catches", "xpcall(function()\n  error('x')\nend, function(e)\n"
       "  stop() while true do pcall(function() while true do end end) end\nend)", 1},
      {"coroutine.wrap", "coroutine.wrap(function()\n  stop() while true do end\nend)()", 2},
      {"coroutine.resume", "local co = coroutine.create(function()\n  stop() while true do end\nend)\n"
       "coroutine.resume(co)\nwhile true do end", 4},
      {"native callback", "callback(function()\n  stop() while true do end\nend)", 2},
      {"native callback in pcall", "pcall(callback, function()\n  stop() while true do end\nend)\n"
       "while true do end", 1},
      {"nested", "callback(function()\n  coroutine.wrap(function()\n    xpcall(function()\n"
       "      callback(function()\n        stop() while true do end\n      end)\n"
       "    end, function(e)\n      while true do end\n    end)\n  end)()\nend)", 3},
      {"nested, caught at every level", "callback(function()\n  coroutine.wrap(function()\n"
       "    pcall(callback, function()\n      stop() while true do end\n    end)\n"
       "    while true do end\n  end)()\nend)", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    int status = inChild([&] {
      platform::catchStopSignals();
      lua::LuaTable env = scriptTable();
      EXPECT_EQ(stopped(env, c.script), "interrupted: [string \"test.lua\"]:" +
                                            std::to_string(c.line) + ": interrupted (call stack not available)")
          << c.script;
      expectUsable(env);
    }, 10);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

// A stop is no error: no handler of one (catch lua::LuaException, catch
// lang::Exception) takes it, so that none turns it into an error of its own
// (a reader's "..., in <table>") or reports it and goes on.
// 1: the other thread's coroutine runs; 2: the stop was sent.
std::atomic<int> s_phase(0);

// What the script of elsewhere's interpreter ended with.
std::string s_elsewhere;

// elsewhere(): runs, on another thread, an interpreter of its own whose
// coroutine, meanwhile, waits for a stop (SIGTERM) that this thread takes,
// then runs on; notes what that script ended with in s_elsewhere.
int elsewhere(lua_State*) {
  std::string& result = s_elsewhere;
  s_phase = 0;
  std::thread other([&] {
    lua::LuaState state;
    lua_pushcfunction(state.lua(), [](lua_State*) -> int {
      s_phase = 1;
      while (s_phase != 2)
        std::this_thread::yield();
      return 0;
    });
    lua_setglobal(state.lua(), "waitForTheStop");
    lua::LuaTable globals = state.globals();
    result = endOf([&] {
      run(globals, "coroutine.wrap(function() waitForTheStop() "
                   "local n = 0 for i = 1, 1000 do n = n + 1 end end)()");
    });
  });
  while (s_phase != 1)
    std::this_thread::yield();
  std::raise(SIGTERM);
  s_phase = 2;
  other.join();
  return 0;
}

// A stop goes to the marked call's threads only: a coroutine that another
// thread's interpreter resumes meanwhile runs through.
TEST_F(DataAndStop, AStopStaysWithTheThreadOfTheMarkedCall) {
  int status = inChild([&] {
    platform::catchStopSignals();
    lua::LuaTable env = scriptTable();
    state.pushTable(&env);
    lua_pushcfunction(state.lua(), elsewhere);
    lua_setfield(state.lua(), -2, "elsewhere");
    lua_pop(state.lua(), 1);
    std::string error = stopped(env, "elsewhere() while true do end");
    EXPECT_EQ(error.find("interrupted: "), 0u) << error;
    EXPECT_EQ(s_elsewhere, "(no exception)");
    expectUsable(env);
  }, 10);
  EXPECT_TRUE(exitedWith(status, 0)) << status;
}

TEST(Stop, IsNoErrorForAHandlerOfErrors) {
  EXPECT_FALSE((std::is_base_of<lua::LuaException, lua::InterruptedException>::value));
  EXPECT_FALSE((std::is_base_of<lang::Exception, lua::InterruptedException>::value));
  EXPECT_TRUE((std::is_base_of<lang::Throwable, lua::InterruptedException>::value));
}

// Without a stop, coroutine.resume and coroutine.wrap (the engine's, which
// note the thread they resume) give what the base library's give.
TEST_F(DataAndStop, CoroutinesActAsTheBaseLibrarysDo) {
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end)\n"
       "local _, x = coroutine.resume(co, 1, 2) local _, y = coroutine.resume(co, 5)\n"
       "local ok, e = coroutine.resume(co)\n"
       "result = x .. ' ' .. y .. ' ' .. tostring(ok) .. ' ' .. e",
       "3 10 false cannot resume dead coroutine"},
      {"local f = coroutine.wrap(function(a) while true do a = coroutine.yield(a + 1) end end)\n"
       "result = f(1) .. ' ' .. f(10)",
       "2 11"},
      {"result = select(2, pcall(coroutine.wrap(function() local t = nil return t.x end)))",
       "[string \"test.lua\"]:1: attempt to index local 't' (a nil value)"},
      {"local f = coroutine.wrap(function() local t = nil return t.x end)\n"
       "result = select(2, pcall(function() f() end))",
       "[string \"test.lua\"]:2: [string \"test.lua\"]:1: attempt to index local 't' (a nil value)"},
      {"result = select(2, pcall(coroutine.resume, 5))",
       "bad argument #1 to '?' (coroutine expected)"},
      {"result = select(2, pcall(function() coroutine.wrap(print) end))",
       "[string \"test.lua\"]:1: bad argument #1 to 'wrap' (Lua function expected)"},
  };
  lua::LuaTable env = scriptTable();
  state.pushTable(&env);
  for (const char* name : {"select", "tostring", "print"}) {
    lua_getglobal(state.lua(), name);
    lua_setfield(state.lua(), -2, name);
  }
  lua_pop(state.lua(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    run(env, c.script);
    EXPECT_EQ(scripttest::text(env.getString("result")), c.result);
  }
}

// coroutine.resume and coroutine.wrap (the engine's) give what stock
// lua5.1's give, every refusal and error message included, and nest as
// deeply: each level costs one C level, as the base library's does, and the
// level past the last fails with its error.
TEST_F(DataAndStop, CoroutinesActAndNestAsStockLuasDo) {
  const char* const scripts[] = {
      "local co\n"
      "co = coroutine.create(function() local ok, e = coroutine.resume(co) return e end)\n"
      "result = select(2, coroutine.resume(co))",
      "local outer\n"
      "outer = coroutine.create(function()\n"
      "  local inner = coroutine.create(function() return select(2, coroutine.resume(outer)) end)\n"
      "  return select(2, coroutine.resume(inner))\n"
      "end)\n"
      "result = select(2, coroutine.resume(outer))",
      "local f = coroutine.wrap(function() end)\nf()\nresult = select(2, pcall(function() f() end))",
      "local f = coroutine.wrap(function() end)\nf()\nresult = select(2, pcall(f))",
      "local f = coroutine.wrap(function(...) local n = select('#', ...) coroutine.yield(n, ...) end)\n"
      "local n, a, b, c = f(1, nil, 3)\nresult = n .. tostring(a) .. tostring(b) .. tostring(c)",
      "result = select(2, pcall(coroutine.resume, coroutine.running()))",
      "local co = coroutine.create(function() local t = nil return t.x end)\n"
      "local ok, e = coroutine.resume(co)\nresult = tostring(ok) .. ' ' .. e .. ' ' .. coroutine.status(co)",
      "local f = coroutine.wrap(function() local t = nil return t.x end)\n"
      "result = select(2, pcall(function()\n  f()\nend))",
      "local function wrapped(n)\n"
      "  if n == 0 then return 0 end\n"
      "  return coroutine.wrap(function() return wrapped(n - 1) + 1 end)()\n"
      "end\n"
      "local function resumed(n)\n"
      "  if n == 0 then return 0 end\n"
      "  local ok, v = coroutine.resume(coroutine.create(function() return resumed(n - 1) + 1 end))\n"
      "  if not ok then error(v, 0) end\n"
      "  return v\n"
      "end\n"
      "local function deepest(f)\n"
      "  local n = 0\n"
      "  while n < 1000 and pcall(f, n + 1) do n = n + 1 end\n"
      "  local _, e = pcall(f, n + 1)\n"
      "  return n .. ' ' .. string.match(e, 'C stack overflow')\n"
      "end\n"
      "result = deepest(wrapped) .. ', ' .. deepest(resumed)",
  };
  lua::LuaTable env = scriptTable();
  state.pushTable(&env);
  for (const char* name : {"select", "tostring", "type", "string"}) {
    lua_getglobal(state.lua(), name);
    lua_setfield(state.lua(), -2, name);
  }
  lua_pop(state.lua(), 1);
  support::TempFolder dir;
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    // The engine's chunk runs one C level nearer the bottom than lua5.1's,
    // whose main function runs in a lua_cpcall: here it runs in a pcall (on
    // its first line, so that the lines stay).
    run(env, std::string("local ok, e = pcall(function() ") + script +
                 "\nend) if not ok then error(e) end");
    std::string ours = scripttest::text(env.getString("result"));

    dir.write("script.lua", script);
    dir.write("run.lua", "local f = io.open(arg[1]) local text = f:read('*a') f:close()\n"
                         "assert(loadstring(text, 'test.lua'))() io.write(result)");
    int status = 0;
    std::string stock =
        scripttest::shellOutput("lua5.1 '" + dir / "run.lua" + "' '" + dir / "script.lua" + "'", &status);
    ASSERT_EQ(status, 0) << stock;
    EXPECT_EQ(ours, stock);
  }
}

// The profiler keeps timing the calls of its thread after data ran and
// after a stop ended a call: neither takes its hook away.
TEST_F(DataAndStop, TheProfilerOutlastsDataAndStops) {
  support::TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  int status = inChild([&] {
    support::LogCapture quiet;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    platform::catchStopSignals();
    lua::LuaTable env = scriptTable();
    run(env, "profiler.start('run') function afterData() end loadData('x = 1') afterData()");
    EXPECT_EQ(s_dataError, "");
    EXPECT_EQ(stopped(env, "stop() while true do end").find("interrupted: "), 0u);
    // Another line: the profiler tells functions apart by where they are defined.
    run(env, "\nfunction afterStop() end afterStop() profiler.stop()");
    std::string profile = dir.read("lprof_run.out");
    for (const char* called : {"afterData", "afterStop"})
      EXPECT_NE(profile.find(std::string("\t") + called + "\t"), std::string::npos)
          << called << " not in\n" << profile;
    EXPECT_EQ(lua_gethook(state.lua()), nullptr);
  });
  EXPECT_TRUE(exitedWith(status, 0)) << status;
}

// The table that saveAfterAStop writes, and what it wrote.
const lua::LuaTable* s_saved = nullptr;
support::MemoryOutputStream* s_savedText = nullptr;

// saveAfterAStop(): raises SIGTERM, then writes s_saved to s_savedText as a
// file, as a native that saves does when the stop arrives while it runs.
int saveAfterAStop(lua_State* L) {
  return lua::LuaState::callNative(L, [](lua::LuaState&, lua_State*) -> int {
    std::raise(SIGTERM);
    s_saved->write(*s_savedText, 0, false);
    return 0;
  });
}

// A stop while a native saves a file (its load back included, which once
// ended as "interrupted" with nothing written) leaves the save whole: the
// file is all there, then the call ends as a stop. Tables small and large
// enough to be held and written in parts.
TEST_F(DataAndStop, AStopDuringASaveEndsTheCallOnceTheFileIsWhole) {
  const char* const tables[] = {
      "made = {volume = 1, name = 'player'}",
      "made = {log = {}} for i = 1, 150000 do made.log[i] = 'stone ' .. i .. ' hit' end",
  };
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    int status = inChild([&] {
      platform::catchStopSignals();
      lua::LuaTable env = scriptTable();
      run(env, table);
      lua::LuaTable made = env.getTable("made");
      support::MemoryOutputStream whole, written;
      made.write(whole, 0, false);
      s_saved = &made;
      s_savedText = &written;
      state.pushTable(&env);
      lua_pushcfunction(state.lua(), saveAfterAStop);
      lua_setfield(state.lua(), -2, "saveAfterAStop");
      lua_pop(state.lua(), 1);
      std::string error = stopped(env, "saveAfterAStop() after = true");
      EXPECT_EQ(error.find("interrupted: "), 0u) << error;
      EXPECT_TRUE(written.text == whole.text) << written.text.size() << " of " << whole.text.size()
                                              << " bytes written";
      EXPECT_FALSE(env.isBoolean("after"));
      expectUsable(env);
    }, 60);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

// Raises SIGINT during a per-user load: once the stream gave `at` bytes,
// or, with at past its end, once it gave them all, at the interpreter's
// first block of 16 KiB or more from then on (for the file below, the array
// of its constructor as the chunk runs: the parser's blocks stay smaller);
// or, with atBound, at the first block once the load took more steps along
// hash chains than the bytes given allow (before the load sees it).
class StopDuringLoad : public support::MemoryInputStream {
public:
  StopDuringLoad(lua_State* L, const std::string& text, size_t at, bool atBound = false)
      : MemoryInputStream("settings.lua", text), L_(L), at_(at), read_(0), armed_(false),
        atBound_(atBound), firstStep_(lua::LuaState::chainSteps()) {
    inner_ = lua_getallocf(L, &innerData_);
    lua_setallocf(L, alloc, this);
  }
  ~StopDuringLoad() override { lua_setallocf(L_, inner_, innerData_); }

  int read(void* buffer, int size) override {
    int n = MemoryInputStream::read(buffer, size);
    read_ += static_cast<size_t>(n);
    if (read_ >= at_ && at_ > 0) {
      at_ = 0;
      std::raise(SIGINT);
    }
    if (available() == 0)
      armed_ = true;
    return n;
  }

private:
  static void* alloc(void* ud, void* p, size_t osize, size_t nsize) {
    StopDuringLoad* self = static_cast<StopDuringLoad*>(ud);
    if (self->armed_ && nsize >= 16 << 10) {
      self->armed_ = false;
      std::raise(SIGINT);
    }
    if (self->atBound_ && self->overBound()) {
      self->atBound_ = false;
      std::raise(SIGINT);
    }
    return self->inner_(self->innerData_, p, osize, nsize);
  }

  bool overBound() const {
    return lua::LuaState::chainSteps() - firstStep_ > lua::LuaState::dataStepBound(read_);
  }

  lua_State* L_;
  size_t at_;
  size_t read_;
  bool armed_;
  bool atBound_;
  unsigned long long firstStep_;
  lua_Alloc inner_;
  void* innerData_;
};

// How a per-user load of text into data ends (as endOf gives it) with the
// stop of a StopDuringLoad(at, atBound); left, when given, receives the
// bytes that the stream still held.
std::string stoppedLoad(lua::LuaState& state, lua::LuaTable& data, const std::string& text,
                        size_t at, bool atBound = false, int* left = nullptr) {
  StopDuringLoad in(state.lua(), text, at, atBound);
  std::string error = endOf([&] { data.compileData(in); });
  if (left)
    *left = in.available();
  return error;
}

// SIGINT while a per-user file is read or runs (which took 52 s and more
// for a file of arithmetic on strings) ends the load as a stop: the reading
// stops, or the chunk at its next instruction; the interpreter stays usable.
TEST_F(DataAndStop, AStopDuringAPerUserLoadEndsItAsAStop) {
  std::string list;
  for (int i = 0; i < 1000; ++i)
    list += "true,";
  const std::string text = "volume = 1\nlist = {" + list + "}\nafter = 2\n";
  const struct {
    const char* what;
    size_t at;
    const char* error;
    bool ran; // volume = 1 ran before the stop
  } cases[] = {
      {"after its first block is read", 2048, "interrupted: settings.lua: interrupted", false},
      {"as it runs", text.size() + 1,
       "interrupted: [string \"settings.lua\"]:2: interrupted (call stack not available)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = inChild([&] {
      platform::catchStopSignals();
      lua::LuaTable data(&state);
      int left = 0;
      EXPECT_EQ(stoppedLoad(state, data, text, c.at, false, &left), c.error);
      EXPECT_EQ(left, c.ran ? 0 : static_cast<int>(text.size()) - 2048);
      EXPECT_EQ(data.isNumber("volume"), c.ran);
      EXPECT_FALSE(data.isTable("list"));
      EXPECT_FALSE(data.isNumber("after"));
      lua::LuaTable env = scriptTable();
      expectUsable(env);
    }, 10);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

// A stop during a per-user load whose strings or keys hash alike ends it as
// a stop, not as their refusal: while it is read (a file of names that
// share one hash, stopped after its first block, and once it took more
// steps along the chains than its bytes allow, before the reader sees it),
// and as it runs (number keys in the writer's parts, which share a chain in
// the table only, stopped early in the run, while the bound's count hook is
// set). No hook is left after it.
TEST_F(DataAndStop, AStopDuringALoadThatHashesAlikeEndsItAsAStop) {
  const std::string names = datafiles::repeated(1 << 20, "", datafiles::collidingNameLine);
  const std::string parts = datafiles::keysInParts(datafiles::collidingNumbers(57344));
  const struct {
    const char* what;
    const std::string& text;
    size_t at;
    bool atBound;
    const char* error; // the start of the stop's message
  } cases[] = {
      {"names, after the first block", names, 2048, false, "interrupted: settings.lua: interrupted"},
      {"names, past the bound", names, 0, true, "interrupted: settings.lua: interrupted"},
      {"number keys in parts, as they run", parts, parts.size() + 1, false,
       "interrupted: [string \"settings.lua\"]:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int status = inChild([&] {
      platform::catchStopSignals();
      lua::LuaTable data(&state);
      std::string error = stoppedLoad(state, data, c.text, c.at, c.atBound);
      EXPECT_EQ(error.find(c.error), 0u) << error;
      EXPECT_NE(error.find(": interrupted"), std::string::npos) << error;
      lua::LuaTable env = scriptTable();
      expectUsable(env);
    }, 10);
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

} // namespace
