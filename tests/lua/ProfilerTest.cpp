// The profiler table opened into every state.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "lua/LuaState.h"

namespace {

// A profile is written under the working directory as lprof_, the run's name and .out, so each
// test runs inside its own temporary folder. Scripts report back through Lua globals, which the
// tests read after the chunk has run.
class Profiler : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  // Changing back here, before the members are destroyed, means the temporary folder is no longer
  // the working directory when its object goes away.
  void TearDown() override {
    if (HasFailure())
      std::fprintf(stderr, "%s", dir.read("lprof_run.out").c_str());
    EXPECT_EQ(chdir(previous), 0);
  }

  void run(const std::string& source) {
    support::MemoryInputStream in("prof.lua", source);
    state.compile(nullptr, in, in.available(), "prof.lua");
  }
  // Numbers come back as text too, since lua_isstring accepts them; a table or function reads as
  // "nil". The text is copied before the pop, because Lua keeps its pointer valid only while the
  // value is referenced.
  std::string global(const char* name) {
    lua_getglobal(state.lua(), name);
    std::string v = lua_isstring(state.lua(), -1) ? lua_tostring(state.lua(), -1)
                    : lua_isboolean(state.lua(), -1) ? (lua_toboolean(state.lua(), -1) ? "true" : "false")
                                                     : "nil";
    lua_pop(state.lua(), 1);
    return v;
  }

  // The records of a written file, split into fields.
  std::vector<std::vector<std::string>> records(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(dir.read(file));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream f(line);
      // An empty field between two tabs is kept, but one after a final tab is not: "a\t\tb" gives
      // three fields, "a\t" gives one.
      for (std::string field; std::getline(f, field, '\t');)
        fields.push_back(field);
      rows.push_back(fields);
    }
    return rows;
  }

  support::LogCapture quiet;
  support::TempFolder dir;
  char previous[4096];
  lua::LuaState state;
};

// Every function called while the profiler runs has one record, however
// often it is called; one called only while it is paused has none.
TEST_F(Profiler, WritesOneRecordPerFunction) {
  run("local function leaf(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
      "function outer()\n  for i = 1, 3 do leaf(100) end\n  local r = leaf(10) return r\nend\n"
      "function boom() error('x') end\n"
      "function unseen() local r = leaf(1) + 1 return r end\n"
      "started = profiler.start('run')\n"
      "outer()\n"
      "pcall(boom)\n"
      "pcall(boom)\n"
      "profiler.pause()\n"
      "unseen()\n"
      "leaf(5)\n"
      "profiler.resume()\n"
      "outer()\n"
      "stopped = profiler.stop()\n");
  EXPECT_EQ(global("started"), "true");
  EXPECT_EQ(global("stopped"), "true");
  auto rows = records("lprof_run.out");
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"level", "source", "function", "linedefined",
                                                "currentline", "local", "total"}));
  // Records by where the function is defined (and its name, for native ones).
  std::map<std::string, int> count;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 7u) << i;
    double local = std::stod(rows[i][5]), total = std::stod(rows[i][6]);
    EXPECT_GE(local, 0.0);
    // Total time includes callees, so it can't be below local time; the margin absorbs rounding in
    // the printed numbers.
    EXPECT_GE(total + 1e-6, local) << rows[i][2];
    // Script functions are told apart by their line, as in "prof.lua:1". Native ones share the
    // source =[C] and need their name, as in "=[C]:pcall".
    const std::string key = rows[i][1] == "prof.lua" ? "prof.lua:" + rows[i][3]
                                                     : rows[i][1] + ":" + rows[i][2];
    if (++count[key] == 1 && key == "prof.lua:1") {
      EXPECT_EQ(rows[i][2], "leaf");
      EXPECT_EQ(rows[i][4], "1");
    }
    if (key == "prof.lua:2") {
      EXPECT_EQ(rows[i][2], "outer");
      EXPECT_EQ(rows[i][4], "4");
    }
  }
  for (const auto& c : count)
    EXPECT_EQ(c.second, 1) << "records of " << c.first;
  for (const char* called : {"prof.lua:1", "prof.lua:2", "prof.lua:6", "=[C]:error", "=[C]:pcall"})
    EXPECT_EQ(count.count(called), 1u) << called;
  EXPECT_EQ(count.count("prof.lua:7"), 0u) << "unseen ran only while the profiler was paused";
}

TEST_F(Profiler, MisuseReturnsNilAndAText) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"ok, err = profiler.stop()", "profiler not started"},
      {"ok, err = profiler.pause()", "profiler not started"},
      {"ok, err = profiler.resume()", "profiler not started"},
      {"ok, err = profiler.start('../up')", "profiler name must be 1 to 200 bytes without path separators"},
      {"ok, err = profiler.start('')", "profiler name must be 1 to 200 bytes without path separators"},
      {"ok, err = profiler.start({})", "profiler name must be a string"},
      {"profiler.start('a') ok, err = profiler.start('b') profiler.stop()", "profiler already started"},
  };
  // The cases share one state and must each leave the profiler stopped, which is why the last one
  // stops run 'a' after 'b' was refused.
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(global("ok"), "nil") << c.script;
    EXPECT_EQ(global("err"), c.error) << c.script;
  }
  // The default name.
  run("profiler.start() ok = profiler.stop()");
  EXPECT_EQ(global("ok"), "true");
  EXPECT_FALSE(dir.read("lprof_lua.out").empty());
}

} // namespace
