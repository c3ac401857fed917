// The script host: its small functions, script loading, the game-logic
// loader, the per-user files and the shut-down.
#include "GameFixture.h"

#include "gr/RenderState.h"
#include "lua/InterruptedException.h"
#include "physics/PhysicsWorld.h"
#include "platform/StopSignals.h"
#include "support/HarmfulDataFiles.h"
#include "support/InChild.h"
#include "support/Shell.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using apptest::GameFixture;

class Host : public GameFixture {
protected:
  // start(), in steps along the interpreter's hash chains on this thread.
  unsigned long long stepsOfStart() {
    const unsigned long long before = lua::LuaState::chainSteps();
    start();
    return lua::LuaState::chainSteps() - before;
  }
};

TEST_F(Host, BackgroundColourClampsAndTruncates) {
  start();
  const struct {
    const char* args;
    uint32_t colour;
  } cases[] = {
      {"300, -5, 12.7", 0x00FF000Cu}, {"0, 0, 0", 0u}, {"255.9, 128.5, 1", 0x00FF8001u},
      {"-1/0, 1/0, 0/0", 0x0000FF00u},
  };
  EXPECT_EQ(0xFFFFFFFFu, app->scriptHost()->backgroundColor());
  for (const auto& c : cases) {
    ASSERT_EQ("", run(std::string("setBGColor(") + c.args + ")"));
    EXPECT_EQ(c.colour, app->scriptHost()->backgroundColor()) << c.args;
  }
  EXPECT_NE("", run("setBGColor('1', 2, 3)"));
  EXPECT_NE("", run("setBGColor(1, 2)"));
}

TEST_F(Host, RenderStateTakesWholeGroupsOfArguments) {
  start();
  const float pi = 3.14159265f;
  const struct {
    const char* args;
    float expected[7]; // translation x, y, scale x, y, angle, pivot x, y
  } cases[] = {
      {"", {0, 0, 1, 1, 0, 0, 0}},
      {"10", {0, 0, 1, 1, 0, 0, 0}},
      {"10, 20", {10, 20, 1, 1, 0, 0, 0}},
      {"10, 20, 3", {10, 20, 1, 1, 0, 0, 0}},
      {"10, 20, 3, 4", {10, 20, 3, 4, 0, 0, 0}},
      {"10, 20, 3, 4, math.pi / 2", {10, 20, 3, 4, pi / 2, 0, 0}},
      {"10, 20, 3, 4, math.pi / 2, 5", {10, 20, 3, 4, pi / 2, 0, 0}},
      {"10, 20, 3, 4, math.pi / 2, 5, 6", {10, 20, 3, 4, pi / 2, 5, 6}},
      {"1, 2, 3, 4, 0, 5, 6, 7, 8", {1, 2, 3, 4, 0, 5, 6}},
      // What no group reads is not read: any value passes.
      {"'x'", {0, 0, 1, 1, 0, 0, 0}},
      {"1, 2, nil", {1, 2, 1, 1, 0, 0, 0}},
      {"1, 2, 3, 4, 0, 'x'", {1, 2, 3, 4, 0, 0, 0}},
      {"1, 2, 3, 4, math.pi, {}", {1, 2, 3, 4, pi, 0, 0}},
      {"1, 2, 3, 4, 0, 5, 6, 'x', nil", {1, 2, 3, 4, 0, 5, 6}},
  };
  ASSERT_EQ("", run("math = _G.math"));
  for (const auto& c : cases) {
    context->getRenderState() = gr::RenderState();
    ASSERT_EQ("", run(std::string("setRenderState(") + c.args + ")")) << c.args;
    const gr::RenderState& rs = context->getRenderState();
    const float got[7] = {rs.translationX, rs.translationY, rs.scaleX, rs.scaleY,
                          rs.angle, rs.pivotX, rs.pivotY};
    for (int i = 0; i < 7; ++i)
      EXPECT_FLOAT_EQ(c.expected[i], got[i]) << c.args << " field " << i;
    EXPECT_NEAR(std::cos(c.expected[4]), rs.m00, 1e-6f) << c.args;
    EXPECT_NEAR(std::sin(c.expected[4]), rs.m01, 1e-6f) << c.args;
    EXPECT_NEAR(-std::sin(c.expected[4]), rs.m10, 1e-6f) << c.args;
  }
  // What a group reads is checked.
  for (const char* args : {"1, '2'", "1, 2, 3, nil", "1, 2, 3, 4, '0'", "1, 2, 3, 4, 0, 5, nil"})
    EXPECT_NE("", run(std::string("setRenderState(") + args + ")")) << args;
}

TEST_F(Host, SmallFunctionsAndStubs) {
  start();
  ASSERT_EQ("", run("setLevelLimits(-5.9, 1, 40.2, 2)"));
  EXPECT_EQ(-5, app->scriptHost()->physics().levelLimitLeft());
  EXPECT_EQ(40, app->scriptHost()->physics().levelLimitRight());
  ASSERT_EQ("", run("setLevelLimits(-1e20, 0, 1e20, 0)"));
  EXPECT_EQ(INT32_MIN, app->scriptHost()->physics().levelLimitLeft());
  EXPECT_EQ(INT32_MAX, app->scriptHost()->physics().levelLimitRight());

  EXPECT_EQ("false true false false", eval("_G.tostring(isQuilletUIShowing()) .. ' ' .. "
                                           "_G.tostring(doesMouseClickSetsTouchCount()) .. ' ' .. "
                                           "_G.tostring(isQuilletSplashShowing()) .. ' ' .. "
                                           "_G.tostring(userEnabledQuillet())"));
  EXPECT_EQ("", run("postHighscore('board', 12) logFlurryEvent('e') logFlurryEventWithParams('e', {}) "
                    "avoidQuilletBackgroundActivity(true) getLeaderboardScoresForRange('b', 1, 2) "
                    "goToTaskSwitcherLua() drawSome() initGameCenter() playVideo('intro.avi')"));
  log.clear();
  ASSERT_EQ("", run("unlockAchievement('first', 'shot') print('100% %s %d\\n')"));
  EXPECT_EQ(1, log.count("Unlocking Quillet achievement first shot\n"));
  EXPECT_EQ(1, log.count("100% %s %d\n"));

  os.calls.clear();
  ASSERT_EQ("", run("setGameOn(false) captureMouse(true) fs = isInFullScreenMode()"));
  EXPECT_EQ((std::vector<std::string>{"setGameOff 1", "captureMouse 1"}), os.calls);
  EXPECT_EQ("false", eval("fs"));

  ASSERT_EQ("", run("setPhysicsEnabled(true) setEditing(true) setTopLeft(3, 4) "
                    "setPhysicsSimulationScale(0.5) on = isPhysicsEnabled()"));
  GameLua& h = *app->scriptHost();
  EXPECT_TRUE(h.physicsEnabled() && h.editing());
  EXPECT_EQ("true", eval("on"));
  EXPECT_FLOAT_EQ(3.f, h.topLeftX());
  EXPECT_FLOAT_EQ(0.5f, h.simulationScale());
  ASSERT_EQ("", run("setMaxWorldScale(3)"));
  EXPECT_FLOAT_EQ(3.f, app->maxZoom());

  ASSERT_EQ("", run("setMaxTranslation(3)"));
  EXPECT_FLOAT_EQ(3.f, b2_userMaxTranslation);
  EXPECT_FLOAT_EQ(9.f, b2_userMaxTranslationSquared);
  b2SetMaxTranslation(2.f);

  ASSERT_NE(nullptr, h.world());
  EXPECT_FLOAT_EQ(20.f, h.world()->GetGravity().y);
  EXPECT_TRUE(h.world()->GetAllowSleeping());

  EXPECT_FALSE(app->quit);
  ASSERT_EQ("", run("requestExit()"));
  EXPECT_TRUE(app->quit);
}

TEST_F(Host, FileCheckSeesFilesFoldersAndTheBundle) {
  data.write("levels/one.lua", "x = 1");
  data.write("packed/inner.lua", "y = 2");
  const std::string make = "python3 '" TREB_TOOLS_FOLDER "/make_bundle.py' '" +
                           (data / "packed") + "' '" + data.path() + "' inner.lua >/dev/null";
  ASSERT_EQ(0, std::system(make.c_str()));
  // The index names the file as the data folder sees it.
  ASSERT_EQ(0, std::system(("sed -i 's/,inner.lua,/,bundled\\/inner.lua,/' '" +
                            (data / "bundleIndex.idx") + "'").c_str()));
  start();
  EXPECT_EQ(0, log.count("Can't find bundle, using files directly...\n"));
  EXPECT_EQ("true false false true",
            eval("_G.tostring(checkForLuaFile('levels/one.lua')) .. ' ' .. "
                 "_G.tostring(checkForLuaFile('levels/two.lua')) .. ' ' .. "
                 "_G.tostring(checkForLuaFile('levels')) .. ' ' .. "
                 "_G.tostring(checkForLuaFile('bundled/inner.lua'))"));
  stop();
  EXPECT_EQ(nullptr, io::FileBundle::globalBundle());
}

TEST_F(Host, PrintGlobalsLogsWhatIsNotAFunction) {
  start();
  ASSERT_EQ("", run("answer = 42 this[7] = 'seven' this[true] = 1 function f() end"));
  log.clear();
  ASSERT_EQ("", run("printGlobals()"));
  for (const char* line : {"Name: answer\n", "Name: screenWidth\n", "Name: _G\n", "Name: this\n",
                           "Number: 7.000000\n", "Number: 0.000000\n"})
    EXPECT_EQ(1, log.count(line)) << line;
  EXPECT_EQ(0, log.count("Name: f\n"));
  EXPECT_EQ(0, log.count("Name: printGlobals\n"));
}

TEST_F(Host, ScriptThatFailsIsLoggedWithItsPathAndStartUpGoesOn) {
  scripts["loadlist.lua"] = "x = 1 +\n";
  scripts.erase("starLimits.lua");
  start();
  // Named by the path inside the data folder, by the loader and (missing
  // file) by the report's line; each report is one box.
  EXPECT_EQ(2, log.countContaining("Unable to load lua file "));
  EXPECT_EQ(2, log.countContaining("EXCEPTION: "));
  EXPECT_EQ(2, log.countContaining("/scripts/starLimits.lua\n"));
  EXPECT_EQ(1, log.countContaining("/scripts/loadlist.lua\n"));
  EXPECT_EQ(2u, boxes.boxes().size());
  EXPECT_TRUE(app->scriptHost()->gameLogicLoaded());
  EXPECT_EQ("updateValues,createStartUpAssets", eval("_G.table.concat(calls, ',')"));
}

TEST_F(Host, FailingStartUpAssetsEndTheStartWithTheCallStack) {
  scripts["gamelogic.lua"] += "function createStartUpAssets() _G.error('no assets') end\n";
  try {
    start();
    ADD_FAILURE() << "no exception";
  } catch (const lang::Throwable& e) {
    std::string text = e.getMessageText().c_str();
    EXPECT_NE(std::string::npos, text.find("no assets")) << text;
    EXPECT_NE(std::string::npos, text.find("gamelogic.lua(")) << text;
  }
}

// A stop signal that interrupts a script the loaders run is no failure of
// the script: it passes them (no box, no "Unable to load") and ends the
// start, or the load of a level. Each case in a child process: a stop stays
// pending until the process ends.
TEST_F(Host, AStopPassesTheScriptLoaders) {
  const struct {
    const char* file; // "level": the level file that loadLevel runs
    const char* added;
  } cases[] = {
      {"starLimits.lua", "while true do end\n"},
      {"loadlist.lua", "while true do end\n"},
      {"gamelogic.lua", "while true do end\n"},
      {"gamelogic.lua", "function updateValues() while true do end end\n"},
      {"level", "while true do end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.added);
    int status = support::inChild([&] {
      bool level = std::string(c.file) == "level";
      if (level) {
        data.write("level.lua", c.added);
        scripts["blocks.lua"] = "blocks = {}\n";
        scripts["particles.lua"] = "particles = {}\n";
      } else {
        scripts[c.file] += c.added;
      }
      platform::catchStopSignals();
      try {
        if (level)
          start();
        support::signalIn(SIGTERM, 50);
        if (level)
          app->scriptHost()->loadLevel("level");
        else
          start();
        ADD_FAILURE() << "not stopped";
      } catch (const lua::InterruptedException& e) {
        EXPECT_NE(std::string(e.getMessageText().c_str()).find("interrupted"), std::string::npos);
      }
      for (const auto& box : boxes.boxes())
        ADD_FAILURE() << "a box: " << box.text;
      EXPECT_EQ(0, log.countContaining("Unable to load"));
    });
    EXPECT_TRUE(support::exitedWith(status, 0)) << status;
  }
}

TEST_F(Host, GameLogicRunsAgainOnlyWhenNewer) {
  start();
  GameLua& h = *app->scriptHost();
  const std::string path = data / "scripts/gamelogic.lua";
  ASSERT_EQ("", run("calls = {} marker = 1"));
  // Not newer: not run, but updateValues is called.
  h.reloadGameLogic(lang::String(path.c_str()));
  EXPECT_EQ("updateValues 1", eval("_G.table.concat(calls, ',') .. ' ' .. marker"));
  // Newer: run again (its first line empties calls).
  touchGameLogic();
  h.reloadGameLogic(lang::String(path.c_str()));
  EXPECT_EQ("updateValues 1", eval("_G.table.concat(calls, ',') .. ' ' .. marker"));
  ASSERT_EQ("", run("calls = {'old'}"));
  data.write("scripts/gamelogic.lua", scripts["gamelogic.lua"] + "marker = 2\n");
  touchGameLogic();
  h.reloadGameLogic(lang::String(path.c_str()));
  EXPECT_EQ("updateValues 2", eval("_G.table.concat(calls, ',') .. ' ' .. marker"));
  // A file that is not there is reported by its path, as the other
  // start-up scripts are; updateValues is not called.
  ASSERT_EQ("", run("calls = {}"));
  log.clear();
  size_t shown = boxes.boxes().size();
  const std::string missing = data / "scripts/missing.lua";
  h.reloadGameLogic(lang::String(missing.c_str()));
  EXPECT_EQ("", eval("_G.table.concat(calls, ',')"));
  EXPECT_EQ(1, log.count("Unable to load lua file " + missing + "\n"));
  ASSERT_EQ(shown + 1, boxes.boxes().size());
  EXPECT_NE(std::string::npos, boxes.boxes().back().text.find("Failed to open " + missing));
  EXPECT_TRUE(h.gameLogicLoaded());
}

// The settings file as stock lua5.1 reads it: "key=value" lines of its globals.
std::string settingsInLua51(const std::string& file) {
  return support::shellOutput("lua5.1 -e 'dofile(\"" + file +
                                "\") local k = {} for n, v in pairs(_G) do if type(v) ~= \"table\" "
                                "and type(v) ~= \"function\" and n ~= \"_VERSION\" then "
                                "k[#k + 1] = n .. \"=\" .. tostring(v) end end table.sort(k) "
                                "io.write(table.concat(k, \" \"))'");
}

TEST_F(Host, CorruptPerUserFileIsKeptAsideAndSettingsAreSaved) {
  user.write("settings.lua", "volume = 0.25 launches = ");
  user.write("highscores.lua", "best = 90");
  start();
  EXPECT_EQ("nil 90", eval("_G.tostring(settings.volume) .. ' ' .. highscores.best"));
  EXPECT_EQ("volume = 0.25 launches = ", user.read("settings.lua.corrupt"));
  EXPECT_EQ(1, log.countContaining("settings.lua does not load, kept aside as"));
  ASSERT_EQ("", run("settings.volume = 0.5 settings.name = 'A \"q\"'"));
  stop();
  EXPECT_EQ("name=A \"q\" volume=0.5", settingsInLua51(user / "settings.lua"));
  EXPECT_EQ("volume = 0.25 launches = ", user.read("settings.lua.corrupt"));

  // Precompiled chunks are refused like any other broken file; the file
  // kept aside before stays, the new one takes the next free name.
  user.write("settings.lua", std::string("\x1bLua\x51\x00", 6) + "junk");
  start();
  EXPECT_EQ("nil", eval("_G.tostring(settings.volume)"));
  EXPECT_EQ(std::string("\x1bLua\x51\x00", 6) + "junk", user.read("settings.lua.corrupt.1"));
  EXPECT_EQ("volume = 0.25 launches = ", user.read("settings.lua.corrupt"));
}

TEST_F(Host, ShutDownReachesNoFreedRegistryAndStillSaves) {
  scripts["gamelogic.lua"] +=
      "function calculatePlaytime() settings.played = 1 _G.res.getLocale() end\n";
  start();
  log.clear();
  stop();
  // Named with the script line that called (the function's last line).
  const std::string& logic = scripts["gamelogic.lua"];
  const std::string line = std::to_string(std::count(logic.begin(), logic.end(), '\n'));
  EXPECT_EQ(1, log.countContaining("calculatePlaytime failed: [string \"" + data / "scripts/gamelogic.lua" +
                                   "\"]:" + line +
                                   ": Trying to use the res table after its resources have been destroyed"))
      << log.text();
  EXPECT_EQ("played=1", settingsInLua51(user / "settings.lua"));

  // A settings global that is no table cannot be saved: logged, shut-down goes on.
  start();
  ASSERT_EQ("", run("settings = 5"));
  log.clear();
  stop();
  EXPECT_EQ(1, log.countContaining("settings.lua not saved"));
  EXPECT_EQ("played=1", settingsInLua51(user / "settings.lua"));

  // Nor one that the writer refuses: the file saved before stays whole.
  start();
  ASSERT_EQ("", run("settings.played = 2 settings.loop = settings"));
  log.clear();
  stop();
  EXPECT_EQ(1, log.countContaining("settings.lua not saved"));
  EXPECT_EQ("played=1", settingsInLua51(user / "settings.lua"));
  EXPECT_EQ("settings.lua\n", support::shellOutput("ls -A '" + user.path() + "'"));
}

bool isFifo(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 && S_ISFIFO(s.st_mode);
}

bool isFolder(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// Runs body as a user without privileges: in a child process as such a user
// (owning the folders given) when the test runs as root, for whom
// permissions deny nothing; else as it is. Gives back why body did not run
// (a folder out of that user's reach, under a $TMPDIR only root may enter),
// empty when it ran.
std::string withoutPrivileges(const std::vector<std::string>& folders,
                              const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return "";
  }
  const int outOfReach = 4;
  pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child < 0)
    return "";
  if (child == 0) {
    const uid_t nobody = 65534;
    for (const std::string& f : folders)
      if (support::shellOutput("chown -R 65534:65534 '" + f + "' && echo ok") != "ok\n")
        ::_exit(3);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      ::_exit(3);
    for (const std::string& f : folders)
      if (::access(f.c_str(), R_OK | W_OK | X_OK) != 0)
        ::_exit(outOfReach);
    body();
    // The child's failures are in its buffer, which _exit would drop.
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(child, ::waitpid(child, &status, 0));
  if (WIFEXITED(status) && WEXITSTATUS(status) == outOfReach) {
    std::string why = "out of an unprivileged user's reach:";
    for (const std::string& f : folders)
      why += " " + f;
    return why;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return "";
}

// A per-user file that is there but does not open is neither read (nothing
// waits on a named pipe) nor replaced, by the scripts' saves or at shut-down.
TEST_F(Host, PerUserFilesThatCannotBeReadAreNeverSavedOver) {
  const struct {
    const char* what;
    std::function<void(const support::TempFolder&)> make;
    std::function<bool(const support::TempFolder&)> kept;
    bool permissions;
  } cases[] = {
      {"a folder", [](const support::TempFolder& u) { ::mkdir((u / "settings.lua").c_str(), 0700); },
       [](const support::TempFolder& u) { return isFolder(u / "settings.lua"); }, false},
      {"a named pipe",
       [](const support::TempFolder& u) { ::mkfifo((u / "settings.lua").c_str(), 0600); },
       [](const support::TempFolder& u) { return isFifo(u / "settings.lua"); }, false},
      {"a file without read permission",
       [](const support::TempFolder& u) {
         u.write("settings.lua", "volume = 0.3\n");
         ::chmod((u / "settings.lua").c_str(), 0);
       },
       [](const support::TempFolder& u) {
         ::chmod((u / "settings.lua").c_str(), 0600);
         return u.read("settings.lua") == "volume = 0.3\n";
       },
       true},
  };
  std::string unreached;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::shellOutput("rm -rf '" + user.path() + "/settings.lua' '" + user.path() + "/other.lua'");
    c.make(user);
    auto body = [&] {
      log.clear();
      start();
      EXPECT_EQ(1, log.countContaining("settings.lua cannot be read and is kept as it is"));
      EXPECT_EQ("nil", eval("_G.tostring(settings.volume)"));
      ASSERT_EQ("", run("settings.volume = 1 saveLuaFile('settings.lua', 'settings', true) "
                        "saveLuaFile('other.lua', 'settings', true)"));
      stop();
      EXPECT_EQ(2, log.countContaining("settings.lua was not read at start, so it is not saved over"));
      EXPECT_EQ("volume = 1\n", user.read("other.lua"));
    };
    if (c.permissions)
      unreached = withoutPrivileges({user.path(), data.path()}, body);
    else
      body();
    EXPECT_TRUE(c.kept(user));
  }
  if (!unreached.empty())
    GTEST_SKIP() << "the file without read permission was not tried: the folders are " << unreached;
}

// A broken per-user file goes to the first free name of name.corrupt,
// name.corrupt.1, ...; with none free it stays and is not saved over.
// Files are data: one with a loop counts as broken.
TEST_F(Host, BrokenPerUserFilesTakeAFreeNameOrStay) {
  ::mkdir((user / "settings.lua.corrupt").c_str(), 0700);
  user.write("settings.lua", "while true do end");
  start();
  EXPECT_EQ("while true do end", user.read("settings.lua.corrupt.1"));
  EXPECT_EQ(1, log.countContaining("settings.lua does not load, kept aside as"));
  // What the player's file is and what became of it; a refusal is no compile error.
  EXPECT_EQ(1, log.count("The per-user file " + (user / "settings.lua") +
                         " does not load, kept aside as " + (user / "settings.lua.corrupt.1") +
                         ", and the game starts afresh: " + (user / "settings.lua") +
                         ":1: refused: it does more than assign constants (a jump)\n"));
  EXPECT_EQ(0, log.countContaining("GameLua:"));
  ASSERT_EQ("", run("settings.volume = 0.5"));
  stop();
  EXPECT_EQ("volume = 0.5\n", user.read("settings.lua"));

  user.write("settings.lua", "volume = ");
  start();
  stop();
  EXPECT_EQ("volume = ", user.read("settings.lua.corrupt.2"));
  EXPECT_EQ("while true do end", user.read("settings.lua.corrupt.1"));
  EXPECT_TRUE(isFolder(user / "settings.lua.corrupt"));

  for (int n = 3; n < 100; ++n)
    ::mkdir((user / ("settings.lua.corrupt." + std::to_string(n))).c_str(), 0700);
  user.write("settings.lua", "volume = = 1");
  log.clear();
  start();
  EXPECT_EQ(1, log.countContaining("The per-user file " + (user / "settings.lua") +
                                   " does not load and cannot be kept aside, so it is not saved "
                                   "over: Error while compiling Lua: "));
  ASSERT_EQ("", run("settings.volume = 0.5"));
  stop();
  EXPECT_EQ("volume = = 1", user.read("settings.lua"));
}

// A per-user file that does more than assign constants is refused before
// it runs, at once, kept aside, and the defaults used; the settings save
// afterwards. Today's bound by instructions left the first two loading for
// hours and into 2 GB, and the 1 GiB string once loaded stopped every save.
TEST_F(Host, PerUserFilesThatDoMoreThanAssignConstantsAreKeptAside) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"255 bytes that compare a 64 MB string", support::comparingFile()},
      {"390 bytes that build a 1 GiB string", support::gibStringFile()},
      {"an endless loop", "while true do end"},
      {"a call", "volume = 0.5 print(\"x\")"},
      {"a string method", "x = (\"a\"):rep(9)"},
      {"a pattern that backtracks",
       "volume = 1 local s = (\"a\"):rep(40) local p = (\"a?\"):rep(40) .. s ok = s:find(p)"},
      {"a nested function", "volume = 0.5 f = function() while true do end end"},
  };
  for (const char* name : {"settings.lua", "highscores.lua"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      ::unlink((user / (std::string(name) + ".corrupt")).c_str());
      ::unlink((user / "settings.lua").c_str());
      user.write(name, c.file);
      log.clear();
      start();
      EXPECT_EQ(c.file, user.read(std::string(name) + ".corrupt"));
      EXPECT_EQ(1, log.countContaining(std::string(name) + " does not load, kept aside as"));
      EXPECT_EQ(1, log.countContaining(".corrupt, and the game starts afresh: " + (user / name)));
      EXPECT_NE(std::string::npos, log.text().find(": refused: it does more than assign constants ("));
      EXPECT_EQ("nil nil", eval("_G.tostring(settings.volume) .. ' ' .. _G.tostring(highscores.x)"));
      EXPECT_EQ("aa", eval("('a'):rep(2)")) << "the scripts keep the string methods";
      ASSERT_EQ("", run("settings.volume = 0.25"));
      log.clear();
      stop();
      EXPECT_EQ(0, log.countContaining("not saved"));
      EXPECT_EQ("volume = 0.25\n", user.read("settings.lua"));
      ::unlink((user / "highscores.lua").c_str());
    }
}

// What the engine writes loads at the next start, at once: the settings, the
// high scores, and a save large enough to be written in parts.
TEST_F(Host, PerUserFilesTheEngineWritesLoad) {
  start();
  ASSERT_EQ("", run("settings.volume = 0.25 settings.language = 'de' settings.played = 1/0 "
                    "for i = 1, 20 do highscores['level' .. i] = {score = i * 1000, stars = i % 4} end "
                    "saveLuaFile('highscores.lua', 'highscores', true) "
                    "local big = {} for i = 1, 70000 do big[i] = i + 0.5 end "
                    "large = {list = {1, 2, big}, flags = {true, false}, none = 0/0} "
                    "saveLuaFile('large.lua', 'large', true)"));
  stop();
  // The large save as a per-user file.
  user.write("highscores.lua", user.read("highscores.lua") + user.read("large.lua"));
  ASSERT_NE(std::string::npos, user.read("highscores.lua").find("(function()")) << "in parts";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    log.clear();
    const size_t bytes = user.read("highscores.lua").size() + user.read("settings.lua").size();
    EXPECT_LT(stepsOfStart(), lua::LuaState::dataStepBound(bytes) / 8);
    EXPECT_EQ(0, log.countContaining("does not load"));
    EXPECT_EQ("0.25 de inf 20000 70000.5 false",
              eval("settings.volume .. ' ' .. settings.language .. ' ' .. settings.played .. ' ' .. "
                   "highscores.level20.score .. ' ' .. highscores.list[3][70000] .. ' ' .. "
                   "_G.tostring(highscores.flags[2])"));
    ASSERT_EQ("", run("saveLuaFile('highscores.lua', 'highscores', true)"));
    stop();
  }
}

// The engine reads settings.volume only when it is a number: an edited file
// with a value of another type starts the game (volume 1), again and again.
TEST_F(Host, AVolumeOfAnotherTypeIsIgnored) {
  const struct {
    const char* file;
    const char* logged;
  } cases[] = {
      {"volume = \"0.5\"\n", "settings.volume is a string, not a number"},
      {"volume = true\n", "settings.volume is a boolean, not a number"},
      {"volume = {\n    0.5\n}\n", "settings.volume is a table, not a number"},
      {"volume = 0.5\n", nullptr},
  };
  for (const auto& c : cases)
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(c.file);
      if (run == 0)
        user.write("settings.lua", c.file);
      log.clear();
      start();
      ASSERT_NE(nullptr, app->scriptHost());
      EXPECT_EQ(c.logged ? 1 : 0,
                log.countContaining(c.logged ? c.logged : "settings.volume is a"));
      stop();
      EXPECT_EQ(c.file, user.read("settings.lua")) << "written back as it was read";
    }
}

TEST_F(Host, FailedStartUpReachesNoFreedRegistryAndStillSaves) {
  // The host exists when createStartUpAssets fails: it shuts down as at the
  // end of a run, after the registry.
  scripts["gamelogic.lua"] +=
      "function createStartUpAssets() _G.error('no assets') end\n"
      "function calculatePlaytime()\n"
      "  local ok, message = _G.pcall(clipText, 'texts', 'id', 100)\n"
      "  settings.clip = message\n"
      "end\n";
  EXPECT_THROW(start(), lang::Throwable);
  EXPECT_EQ("clip=Trying to use clipText after the resources have been destroyed",
            settingsInLua51(user / "settings.lua"));
}

} // namespace
