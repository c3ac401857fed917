// The game application: start-up, the frame, key edges, volume keys, the
// wheel zoom, activation and audio.
#include "GameFixture.h"

#include "audio/common/AudioOutput.h"
#include "framework/KeyCode.h"
#include "game/Resources.h"
#include "gr/ContextObject.h"
#include "lua/LuaException.h"
#include "support/Python.h"
#include "support/ScopedEnv.h"
#include "support/Thrown.h"

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using apptest::GameFixture;
using Lines = std::vector<std::string>;

class App : public GameFixture {};

TEST_F(App, StartUpRunsTheScriptsAndPublishesTheConfiguration) {
  start();
  // The scripts log their callbacks in calls, so the joined list checks the order as well as the
  // number of calls.
  EXPECT_EQ("updateValues,createStartUpAssets", eval("_G.table.concat(calls, ',')"));
  EXPECT_EQ("3", eval("starTable.one[3]"));
  EXPECT_EQ("true", eval("loaded"));
  EXPECT_EQ("scripts images desktop true false",
            eval("scriptPath .. ' ' .. imagePath .. ' ' .. deviceModel .. ' ' .. "
                 "_G.tostring(isBetaVersion) .. ' ' .. _G.tostring(isLiteVersion)"));
  // Keys nobody has touched must read false, not nil, in all three tables.
  EXPECT_EQ("false false false", eval("_G.tostring(keyPressed.A) .. ' ' .. "
                                      "_G.tostring(keyReleased.ESCAPE) .. ' ' .. _G.tostring(keyHold.F12)"));
  EXPECT_EQ("0 0 -1", eval("cursor.x .. ' ' .. cursor.y .. ' ' .. multitouchZoom.zoomCoolingTime"));
  // The configuration strings live on in Lua only.
  EXPECT_TRUE(gameConfig().scriptPath.empty());
  EXPECT_TRUE(gameConfig().dataPath.empty());
  // The same upper bound as mx in the zoom model further down.
  EXPECT_EQ(100.f, app->maxZoom());
}

TEST_F(App, FrameClearsRunsTheScriptsAndPresents) {
  start();
  ASSERT_EQ("", run("setBGColor(1, 2, 3)"));
  frame();
  // The colour 1, 2, 3 arrives as the hex bytes 01, 02, 03 under a zero top byte. Comparing the
  // whole list also rules out a second clear or present.
  EXPECT_EQ((Lines{"beginScene", "clear 00010203 111", "endScene", "present"}), context->frames);
  EXPECT_EQ("1", eval("frames"));

  // A script error in the middle of the frame still ends the scene.
  context->frames.clear();
  // Replaces the script's own update, which the frame calls between clear and endScene.
  ASSERT_EQ("", run("function update() error('broken frame') end"));
  EXPECT_THROW(frame(), lang::Throwable);
  // The exception passes through after endScene, and the half-drawn frame is not presented.
  EXPECT_EQ((Lines{"beginScene", "clear 00010203 111", "endScene"}), context->frames);
}

// keyDown and keyUp record edges, which last for one frame, while app->keys holds the current
// state that keyHold mirrors. The two are separate inputs, so the test sets both for a key that
// stays down.
TEST_F(App, KeyEdgesReachLuaOnceOverThreeFrames) {
  start();
  const int A = framework::KEY_A, B = framework::KEY_B;
  // Reads pressed, released and hold for A, then the same for B after the slash.
  auto keys = [&] {
    return eval("_G.tostring(keyPressed.A) .. _G.tostring(keyReleased.A) .. _G.tostring(keyHold.A) .. '/' .. "
                "_G.tostring(keyPressed.B) .. _G.tostring(keyReleased.B) .. _G.tostring(keyHold.B)");
  };
  // Frame 1: A pressed and released between frames; B pressed and held.
  app->keyDown(A);
  // Both edges of A fall before the first frame and must survive until it. keys[A] stays unset, so
  // A is seen pressed and released but not held.
  app->keyUp(A);
  app->keyDown(B);
  app->keys[B] = true;
  frame();
  EXPECT_EQ("truetruefalse/truefalsetrue", keys());
  // Frame 2: no edges; B still held.
  frame();
  EXPECT_EQ("falsefalsefalse/falsefalsetrue", keys());
  // Frame 3: B released.
  app->keyUp(B);
  app->keys[B] = false;
  frame();
  EXPECT_EQ("falsefalsefalse/falsetruefalse", keys());
}

TEST_F(App, NumericPadKeysStepTheVolume) {
  // Appended, so this later definition of createStartUpAssets replaces the fixture's and gives the
  // volume keys an output to act on.
  scripts["gamelogic.lua"] += "function createStartUpAssets() _G.res.createAudioOutput(2, 16, 22050) end\n";
  start();
  audio::AudioOutput* output = app->resources()->audioOutput();
  ASSERT_NE(nullptr, output);
  EXPECT_FLOAT_EQ(1.f, output->getMasterVolume());
  // The rows build on each other in steps of 0.1. Up from 1 stays at 1, three down give 0.7,
  // twelve down stop at 0 after seven, and two up give 0.2.
  const struct {
    int key;
    int presses;
    const char* volume;
  } steps[] = {
      {framework::KEY_ADD, 1, "1"},        {framework::KEY_SUBTRACT, 3, "0.7"},
      {framework::KEY_SUBTRACT, 12, "0"},  {framework::KEY_ADD, 2, "0.2"},
      {framework::KEY_VOLUME_UP, 1, "0.3"}, {framework::KEY_VOLUME_DOWN, 1, "0.2"},
  };
  for (const auto& s : steps) {
    for (int i = 0; i < s.presses; ++i) {
      app->keyDown(s.key);
      // One frame per press, since the volume keys are read as edges and several presses within a
      // frame could merge.
      frame();
    }
    // Six digits hide the rounding error that repeated steps of 0.1 leave behind. The script's
    // setting and the output's master volume must agree.
    EXPECT_EQ(s.volume, eval("_G.string.format('%.6g', settings.volume)")) << s.key;
    EXPECT_NEAR(std::stof(s.volume), output->getMasterVolume(), 1e-6f) << s.key;
  }
  // Both in one frame: up, then down.
  app->keyDown(framework::KEY_ADD);
  // Neither edge may be lost: 0.2 goes to 0.3 and back, where one edge alone would leave 0.3 or
  // 0.1.
  app->keyDown(framework::KEY_SUBTRACT);
  frame();
  EXPECT_EQ("0.2", eval("_G.string.format('%.6g', settings.volume)"));
}

// The float32 zoom model: wheel notches and frames in one sequence, the zoom
// after each frame. Matches the application's own arithmetic step by step.
const char kZoomModel[] = R"(
import struct, sys
def f(x): return struct.unpack("f", struct.pack("f", x))[0]
zoom, mx, start, target, el, dur = f(1.0), f(100.0), f(1.0), f(1.0), f(-1.0), f(-1.0)
shift = False
def clamp(z): return f(0.01) if z < f(0.01) else (f(100.0) if z > f(100.0) else z)
for op in sys.argv[1:]:
    kind, value = op[0], op[1:]
    if kind == "s":
        shift = value == "1"
    elif kind == "w":
        steps = int(value)
        step = f(0.2) if zoom >= 1.0 else f(0.1)
        if shift: step = f(step * f(0.05))
        if el > -1.0 and f(0.6) < zoom < mx:
            step = f(step * f(0.5))
            target = clamp(f(target + f(step * steps)))
            start = zoom; dur = f(f(1.0) - el); el = f(0.0)
        else:
            target = clamp(f(zoom + f(step * steps)))
            start = zoom; el = f(0.0); dur = f(0.5)
    else:
        dt = f(float(value))
        if el > -1.0:
            el = f(el + dt)
            d = f(f(el / dur) - f(1.0))
            zoom = f(start + f(f(f(f(d * d) * d) + f(1.0)) * f(target - start)))
            if el > dur:
                el = f(-1.0); zoom = target
            zoom = clamp(zoom)
        print("%.9g" % zoom)
)";

// Replays one list of operations through the model and the game. For example, w1 at zoom 1 aims at
// 1.2 over 0.5 s; after f0.1 the cubic easing is at 1 - 0.8^3 = 0.488, so the zoom is 1.0976.
// After another f0.1 it is 1.1568, and the next w1 extends the running animation: half a step
// moves the target to 1.3, over the remaining 1 - 0.2 = 0.8 s.
TEST_F(App, WheelZoomAndItsExtensionFollowTheFloatModel) {
  start();
  // w turns the wheel by that many notches, f runs a frame of that many seconds, and s sets or
  // releases Shift, which cuts the step to a twentieth. The order matters, as each turn depends on
  // whether the previous animation still runs.
  const std::vector<std::string> ops = {
      "w1",    "f0.1",  "f0.1",  "w1",    "f0.05", "f0.2", "f0.3", "f0.5", "f0.1",
      "s1",    "w1",    "f0.3",  "f0.3",  "s0",    "w-1", "f0.1", "f0.6", "w-3",
      "w-3",   "f0.1",  "f0.5",  "f0.5",  "w-20",  "f0.6", "f0.1"};
  std::vector<std::string> expected = support::pythonLines(kZoomModel, ops);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> got;
  for (const std::string& op : ops) {
    if (op[0] == 's') {
      // Shift is read as a held key, so the state is set directly and no edge is needed.
      app->keys[framework::KEY_SHIFT] = op[1] == '1';
    } else if (op[0] == 'w') {
      app->mouseWheel(std::stoi(op.substr(1)));
    } else {
      frame(std::stof(op.substr(1)));
      char text[32];
      // Nine significant digits tell any two float32 values apart, so comparing the text compares
      // the floats exactly. The model prints with the same format.
      std::snprintf(text, sizeof text, "%.9g", app->zoom());
      got.push_back(text);
    }
  }
  EXPECT_EQ(expected, got);
  // The last turn, w-20, is still visible to the scripts two frames later.
  EXPECT_EQ("true -20", eval("_G.tostring(cursor.wheelTriggered) .. ' ' .. cursor.wheel"));
  // Down to the lower bound.
  EXPECT_EQ("0.00999999978", got.back());
}

TEST_F(App, WheelSetsTheReferenceZoomThatTheFrameFollows) {
  start();
  ASSERT_EQ("", run("zoomLevel = 1"));
  app->mouseWheel(1); // reference 1, zoom animating toward 1.2
  frame(0.25f);
  EXPECT_FLOAT_EQ(1.f, app->referenceZoom());
  // Halfway through the 0.5 s animation the easing is at 0.875, so the zoom is about 1.175.
  // zoomLevel follows half of the distance from the reference, giving about 1.0875.
  const float zoom = app->zoom();
  EXPECT_FLOAT_EQ(1.f + (zoom - 1.f) * 0.5f, std::stof(eval("zoomLevel")));
  // setWorldScale aligns both, so zoomLevel stays.
  ASSERT_EQ("", run("setWorldScale(2) zoomLevel = 5"));
  EXPECT_FLOAT_EQ(2.f, app->zoom());
  EXPECT_FLOAT_EQ(2.f, app->referenceZoom());
  EXPECT_FLOAT_EQ(2.f, app->scriptHost()->worldScale());
}

// A script value that input makes the engine read, of the wrong type, ends
// the frame with the type error and what read it.
TEST_F(App, ValuesReadOnInputNameTheReader) {
  // The part of the message that all the cases share.
  const char kType[] = "Tried to get value ";
  // Each row breaks one script value and then gives the input that makes the engine read it.
  const struct {
    const char* change;
    std::function<void(GameApp&)> input;
    const char* message;
  } cases[] = {
      {"zoomLevel = nil", [](GameApp& a) { a.mouseWheel(1); },
       "zoomLevel from table, but type was NIL instead of NUMBER, read by the wheel's zoom"},
      {"zoomLevel = 'far'", [](GameApp& a) { a.mouseWheel(-1); },
       "zoomLevel from table, but type was STRING instead of NUMBER, read by the wheel's zoom"},
      {"cursor.x = nil", [](GameApp& a) { a.keys[framework::KEY_LBUTTON] = true; },
       "x from table, but type was NIL instead of NUMBER, in cursor, read by the left mouse "
       "button's touch"},
      {"cursor.y = {}", [](GameApp& a) { a.keys[framework::KEY_LBUTTON] = true; },
       "y from table, but type was TABLE instead of NUMBER, in cursor, read by the left mouse "
       "button's touch"},
      {"settings = nil", [](GameApp& a) { a.keyDown(framework::KEY_ADD); },
       "settings from table, but type was NIL instead of TABLE, read by the volume keys"},
      {"settings = 1", [](GameApp& a) { a.keyDown(framework::KEY_SUBTRACT); },
       "settings from table, but type was NUMBER instead of TABLE, read by the volume keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    start();
    ASSERT_EQ("", run("zoomLevel = 1"));
    // A good frame first shows that the set-up works, so the later exception comes from the
    // changed value.
    frame();
    ASSERT_EQ("", run(c.change));
    // The input itself must not throw: the value is read, and the error raised, in the frame that
    // follows.
    c.input(*app);
    EXPECT_EQ(std::string(kType) + c.message,
              support::thrown<lua::LuaException>([this] { frame(); }));
    // Ends this game so that the next case starts with unbroken values.
    stop();
  }
}

// A script folder that is not there ends the start before any script is
// looked for, once, with no box for each script; in a bundle the scripts
// need no folder.
TEST_F(App, AScriptFolderThatIsNotThereEndsTheStartAtOnce) {
  start();
  stop();
  // Builds the configuration and the game by hand, because the script path has to differ from the
  // one the fixture's start uses.
  auto startIn = [&](const char* scriptPath) {
    GameConfig& c = gameConfig();
    c = GameConfig();
    c.dataPath = data.path().c_str();
    c.scriptPath = scriptPath;
    context = new apptest::FrameContext();
    app.reset(new GameApp(&os, context));
  };
  EXPECT_EQ("scriptPath must be a folder in the data folder, not \"nosuch\": there is no folder " +
                data / "nosuch",
            support::thrown<lang::Exception>([&] { startIn("nosuch"); }));
  // No message box, no attempt at loading a script and no complaint from the shut-down's callback:
  // the exception is the single report.
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(0, log.countContaining("Unable to load lua file"));
  EXPECT_EQ(0, log.countContaining("calculatePlaytime"));
  app.reset();

  // The same scripts packed, named in the folder that is not there.
  std::string packed, index;
  for (const char* name : {"starLimits.lua", "loadlist.lua", "gamelogic.lua"}) {
    // A line holds the bundle file, the script's path, its offset and its length. The offset is
    // the size of packed so far, so the line has to be built before the script is appended.
    index += "packed.bin,nosuch/" + std::string(name) + "," + std::to_string(packed.size()) +
             "," + std::to_string(scripts[name].size()) + "\n";
    packed += scripts[name];
  }
  data.write("packed.bin", packed);
  data.write("bundleIndex.idx", index);
  // The same path that failed above now starts, as the index supplies the scripts and no folder is
  // needed.
  startIn("nosuch");
  EXPECT_EQ("updateValues,createStartUpAssets", eval("_G.table.concat(calls, ',')"));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(App, NoPauseOrResumeBeforeTheGameLogicLoads) {
  // Game logic that fails to load: reported, start-up goes on, and
  // activation calls neither function.
  scripts["gamelogic.lua"] = "function gamePaused() paused = true end\n_G.error('broken logic')\n";
  // createStartUpAssets sits here because gamelogic.lua fails before it could define one, and
  // without it start-up would end with an exception.
  scripts["loadlist.lua"] = "function createStartUpAssets() end\n";
  start();
  EXPECT_FALSE(app->scriptHost()->gameLogicLoaded());
  // An assertion rather than an expectation, since the next lines index the first box.
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ("C++ Exception Generated!", boxes.boxes()[0].title);
  EXPECT_NE(std::string::npos, boxes.boxes()[0].text.find("broken logic"));
  app->activate(false);
  app->activate(true);
  // gamePaused was defined before the script's error, so a call would have set paused. nil shows
  // that the flag for loaded game logic, not a missing function, held the call back.
  EXPECT_EQ("nil", eval("paused"));
}

TEST_F(App, PauseAndResumeOnceTheGameLogicLoaded) {
  start();
  ASSERT_TRUE(app->scriptHost()->gameLogicLoaded());
  // Forgets the callbacks of start-up, so that the list below holds those of the activation
  // changes alone.
  ASSERT_EQ("", run("calls = {}"));
  app->keys[framework::KEY_A] = true;
  app->activate(false);
  // Losing the activation clears held keys; otherwise a key let go in another window would still
  // count as down.
  EXPECT_FALSE(app->keys[framework::KEY_A]);
  app->activate(true);
  EXPECT_EQ("gamePaused,gameResumed", eval("_G.table.concat(calls, ',')"));
}

// A callback the scripts did not define is named with what the engine
// calls it for, whichever the host calls.
TEST_F(App, MissingCallbacksAreNamed) {
  // The middle of the message: the callback's name goes before it, the occasion and a closing
  // bracket after it.
  const char kMissing[] = " is not a function: the scripts did not define it (the engine calls it ";
  const struct {
    const char* callback;
    const char* when;
    std::function<void()> trigger;
  } cases[] = {
      {"update", "every frame", [this] { frame(); }},
      {"resolutionChanged", "when the window's size changes",
       [this] { app->resolutionChanged(); }},
      {"gamePaused", "when the window loses its activation", [this] { app->activate(false); }},
      {"gameResumed", "when the window is activated", [this] { app->activate(true); }},
      {"removeBlocks", "after every physics step",
       [this] {
         // removeBlocks follows a physics step, so physics has to run and the frame has to be long
         // enough for one.
         ASSERT_EQ("", run("setPhysicsEnabled(true)"));
         frame(0.05f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callback);
    start();
    // Removed after start-up, which itself needs some callbacks, so that the trigger is the first
    // to miss it.
    ASSERT_EQ("", run(std::string(c.callback) + " = nil"));
    std::string message = support::thrown<lua::LuaException>(c.trigger);
    EXPECT_EQ(std::string(c.callback) + kMissing + c.when + ")", message);
    stop();
  }

  // Called during start-up: updateValues is reported in the loader's box and
  // start-up goes on; without createStartUpAssets start-up ends.
  std::string logic = scripts["gamelogic.lua"];
  // Leaves out updateValues but keeps createStartUpAssets, so start-up gets to its end and the
  // report is a box instead of an exception.
  scripts["gamelogic.lua"] = "function createStartUpAssets() end\n";
  start();
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ(std::string("updateValues") + kMissing + "once, after gamelogic.lua has run)",
            boxes.boxes()[0].text);
  stop();
  // The reverse: updateValues is there, and the missing createStartUpAssets makes start throw.
  scripts["gamelogic.lua"] = "function updateValues() end\n";
  EXPECT_EQ(std::string("createStartUpAssets") + kMissing + "once, at the end of start-up)",
            support::thrown<lua::LuaException>([&] { start(); }));
  app.reset();
  scripts["gamelogic.lua"] = logic;
  start();
  // A value of another type is reported differently from an undefined one: the message says what
  // the scripts made it.
  ASSERT_EQ("", run("calculatePlaytime = 3"));
  stop();
  // At shut-down the failure goes to the log, so stop does not throw.
  EXPECT_EQ(1, log.count("GameLua: calculatePlaytime failed: calculatePlaytime is not a function: "
                         "the scripts made it a number (the engine calls it once, at shut-down)\n"));
}

// A start-up script that did not load is named before the callback it
// would have defined, and the shut-down's call says so too.
TEST_F(App, MissingCallbacksAfterAFailedLoadNameTheScript) {
  // Two syntax errors, each breaking the load of one start-up script.
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"gamelogic.lua", "function update(\n"},
      {"loadlist.lua", "x = = 1\n"},
  };
  const std::string logic = scripts["gamelogic.lua"];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Defines updateValues but not createStartUpAssets, so the latter is missing whichever script
    // fails. In the first case the next line overwrites this text with the broken one.
    scripts["gamelogic.lua"] = "function updateValues() end\n";
    scripts[c.script] = c.text;
    const std::string failed = data / (std::string("scripts/") + c.script);
    std::string message;
    try {
      start();
    } catch (const lua::LuaException& e) {
      // If start does not throw, message stays empty and the comparison below fails.
      message = e.getMessageText().c_str();
    }
    EXPECT_EQ(failed + " failed to load, so createStartUpAssets is not a function (the engine "
                       "calls it once, at the end of start-up)",
              message);
    // The failed start still makes the shut-down's call, and its log line blames the same script.
    EXPECT_EQ(1, log.countContaining("calculatePlaytime failed: " + failed +
                                     " failed to load, so calculatePlaytime is not a function"))
        << log.text();
    // The next case counts its own line as the single one, so the log must not carry over.
    log.clear();
    // Mends loadlist.lua after the case that broke it.
    scripts["loadlist.lua"] = "";
  }
  scripts["gamelogic.lua"] = logic;
}

// Only a start-up script that failed is named as the cause of a missing
// callback, once however often it failed, and no more once it loaded: not
// the block and particle tables that every level load reads.
TEST_F(App, MissingCallbacksNameOnlyTheStartUpScriptsThatFailedAndNoMore) {
  const std::string logic = scripts["gamelogic.lua"];
  const std::string gameLogic = data / "scripts/gamelogic.lua";
  const std::string missing = " failed to load, so removeBlocks is not a function (the engine calls it "
                              "after every physics step)";
  const std::string undefined = "removeBlocks is not a function: the scripts did not define it (the "
                                "engine calls it after every physics step)";
  // Calls through the script host directly, so neither physics nor a frame is needed. It returns
  // the exception's text, or a marker that matches neither expected message.
  auto removeBlocks = [&] {
    try {
      app->scriptHost()->call("removeBlocks");
    } catch (const lua::LuaException& e) {
      return std::string(e.getMessageText().c_str());
    }
    return std::string("(no exception)");
  };
  // Changes the file on disk and reloads it in the running game; the scripts map keeps its text
  // for the next start.
  auto reloadGameLogic = [&](const std::string& text) {
    data.write("scripts/gamelogic.lua", text);
    touchGameLogic();
    app->scriptHost()->reloadGameLogic(gameLogic.c_str());
  };

  // Levels loaded with broken block and particle tables.
  scripts["blocks.lua"] = "x = = 1\n";
  // Both tables fail to parse. They are read by the level loads below and are not start-up
  // scripts.
  scripts["particles.lua"] = "x = = 1\n";
  start();
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ("", run("loadLevel('levels/none')"));
  // The failures of blocks.lua and particles.lua are not blamed: the message says simply that the
  // scripts did not define the function.
  EXPECT_EQ(undefined, removeBlocks());
  stop();

  // gamelogic.lua broken at start and on two reloads, then mended.
  scripts["gamelogic.lua"] = "function updateValues() end\nfunction createStartUpAssets() end\n_G.error('broken')\n";
  // The script defines both start-up callbacks before its error, so start-up completes although
  // gamelogic.lua counts as failed.
  start();
  EXPECT_EQ(gameLogic + missing, removeBlocks());
  reloadGameLogic(scripts["gamelogic.lua"]);
  reloadGameLogic(scripts["gamelogic.lua"]);
  // Three failures by now, and the path still appears once, as the whole text is compared.
  EXPECT_EQ(gameLogic + missing, removeBlocks());
  reloadGameLogic(logic);
  // A successful load clears the blame, though removeBlocks is still undefined.
  EXPECT_EQ(undefined, removeBlocks());
  stop();
  scripts["gamelogic.lua"] = logic;
}

TEST_F(App, StatisticsLineEveryPeriodWhenAskedFor) {
  {
    support::ScopedEnv off("TREBUCHET_STATS", nullptr);
    start();
    for (int i = 0; i < 3; ++i)
      frame();
    EXPECT_EQ(0, log.countContaining("stats:"));
  }
  stop();
  // A period of two frames, set before start so that the new game finds it.
  support::ScopedEnv every("TREBUCHET_STATS", "2");
  start();
  // Two bodies, a box and a circle, to match the count in the statistics line.
  ASSERT_EQ("", run("objects.world = {} objects.joints = {}\n"
                    "createBox('ground', '', 0, 10, 40, 1, 0, 0.5, 0, true, false, 1)\n"
                    "createCircle('ball', '', 3, 5, 0.5, 1, 0.5, 0, false, 3)\n"));
  log.clear();
  for (int i = 0; i < 5; ++i)
    frame();
  std::vector<std::string> lines;
  for (const std::string& line : log.lines())
    if (line.compare(0, 6, "stats:") == 0)
      lines.push_back(line);
  // Five frames at a period of two give lines at frames 2 and 4.
  ASSERT_EQ(2u, lines.size());
  // Read from the live count, as the number of textures depends on what start-up created.
  const std::string textures =
      std::to_string(gr::ContextObject::liveCount(gr::ContextObject::OBJECT_TEXTURE));
  std::smatch m;
  for (int i = 0; i < 2; ++i) {
    // The frame, texture, voice and body counts must match exactly. Lua's memory and the slowest
    // frame vary from run to run, so the pattern checks only their form.
    ASSERT_TRUE(std::regex_match(
        lines[i], m,
        std::regex("stats: frame " + std::to_string(2 * i + 2) + ", textures " + textures +
                   ", voices 0, bodies 2, lua ([0-9]+) KB, slowest frame [0-9]+\\.[0-9] ms at "
                   "[0-9]+\n")))
        << lines[i];
    // A loose lower bound: the capture is a real measurement, not a zero.
    EXPECT_GT(std::stoi(m[1]), 10);
  }
}

TEST_F(App, ResolutionAndMouseReachLua) {
  start();
  ASSERT_EQ("", run("calls = {}"));
  app->resolutionChanged();
  app->mouseMoved(12, -7);
  // calls was emptied above, so the first entry is this callback, recorded together with the
  // window's size.
  EXPECT_EQ("resolutionChanged 800 600", eval("calls[1]"));
  // The position reaches the scripts without a frame in between, and a negative coordinate is not
  // clamped.
  EXPECT_EQ("12 -7", eval("cursor.x .. ' ' .. cursor.y"));
}

TEST_F(App, AudioActivationFollowsTheSettings) {
  // Written before start, so the output begins with the volume from the file.
  user.write("settings.lua", "audioEnabled = false\nvolume = 0.5\n");
  scripts["gamelogic.lua"] += "function createStartUpAssets() _G.res.createAudioOutput(2, 16, 22050) end\n";
  start();
  audio::AudioOutput* output = app->resources()->audioOutput();
  ASSERT_NE(nullptr, output);
  EXPECT_FLOAT_EQ(0.5f, output->getMasterVolume());
  EXPECT_TRUE(app->activateAudio(true));
  EXPECT_TRUE(app->audioActive());
  // With audioEnabled false, activation succeeds and counts as active, but the output is not
  // started.
  EXPECT_FALSE(output->isRunning());

  ASSERT_EQ("", run("settings.audioEnabled = true"));
  // With the setting now true, activating again starts the output, even though audio already
  // counted as active.
  EXPECT_TRUE(app->activateAudio(true));
  EXPECT_TRUE(output->isRunning());
  EXPECT_TRUE(app->activateAudio(false));
  EXPECT_FALSE(app->audioActive());
  EXPECT_FALSE(output->isRunning());
}

TEST_F(App, FullScreenSwitchFreesTheMouseAndGesturesNeedIt) {
  start();
  os.fullscreen = false;
  // A windowed frame first, so that the next one sees a change to full screen.
  frame();
  os.calls.clear();
  os.fullscreen = true;
  frame();
  EXPECT_EQ((Lines{"captureMouse 0"}), os.calls);
  frame();
  // A second full-screen frame adds no call: the mouse is freed on the change, not in each frame.
  EXPECT_EQ((Lines{"captureMouse 0"}), os.calls);
}

// Two touches moving apart: a pinch that scales the zoom by the finger distance.
TEST_F(App, TwoFingersApartPinchTheZoom) {
  start();
  os.fullscreen = true;
  frame();
  app->touchBegan({1, 100, 100});
  app->touchBegan({2, 200, 100});
  frame();
  // Two fingers are down but have not moved, so the gesture is still undecided in state 1.
  EXPECT_EQ(1, app->gestureState());
  app->touchMoved({1, 90, 100});
  app->touchMoved({2, 210, 100});
  frame();
  // Moving apart from 100 to 120 makes it a pinch, state 3.
  EXPECT_EQ(3, app->gestureState());
  EXPECT_EQ("-1", eval("multitouchZoom.zoomCoolingTime"));
  app->touchMoved({1, 40, 100});
  app->touchMoved({2, 280, 100});
  frame();
  // The distance grows from 120, where the pinch was recognised, to 280 - 40 = 240, so the zoom
  // doubles from 1 to 2. Measured from the first 100, it would be 2.4.
  EXPECT_FLOAT_EQ(2.f, app->zoom());
  app->touchEnded({1, 0, 0});
  app->touchEnded({2, 0, 0});
  frame();
  EXPECT_EQ(0, app->gestureState());
  // The cooling time was -1 during the pinch and becomes 0 once the fingers are gone.
  EXPECT_EQ("0", eval("multitouchZoom.zoomCoolingTime"));
}

// Two touches moving right together: a sweep with its offsets and speed.
TEST_F(App, TwoFingersTogetherSweep) {
  start();
  os.fullscreen = true;
  frame();
  app->touchBegan({1, 100, 100});
  app->touchBegan({2, 100, 200});
  frame();
  app->touchMoved({1, 110, 100});
  app->touchMoved({2, 110, 200});
  frame();
  // Both fingers move 10 to the right and keep their distance, which makes it a sweep, state 2.
  EXPECT_EQ(2, app->gestureState());
  app->touchMoved({1, 130, 102});
  app->touchMoved({2, 130, 202});
  frame(0.25f);
  // Offsets count from the previous frame: from (110, 100) to (130, 102) is 20 and 2. The current
  // position is that of the first finger.
  EXPECT_EQ("20 2 130 102 true",
            eval("multitouchSweep.sweepOffsetX .. ' ' .. multitouchSweep.sweepOffsetY .. ' ' .. "
                 "multitouchSweep.sweepCurrentX .. ' ' .. multitouchSweep.sweepCurrentY .. ' ' .. "
                 "_G.tostring(multitouchSweep.isSweepping)"));
  app->touchEnded({1, 0, 0});
  app->touchEnded({2, 0, 0});
  frame();
  // The speed is the horizontal offset over the frame's time, 20 / 0.25 = 80; the 2 downwards do
  // not count.
  EXPECT_EQ("80 false", eval("multitouchSweep.sweepSpeed .. ' ' .. _G.tostring(multitouchSweep.isSweepping)"));
  EXPECT_EQ(0, app->gestureState());
  // A selected bird blocks the machine.
  ASSERT_EQ("", run("selectedBird = {}"));
  app->touchBegan({1, 100, 100});
  app->touchBegan({2, 100, 200});
  frame();
  // Two fresh touches, which took the pinch test to state 1, leave the state at 0 while a bird is
  // selected.
  EXPECT_EQ(0, app->gestureState());
}

} // namespace
