// The program entry: start-up order, failures, exit codes and shut-down.
#include "ShellTestKit.h"

#include "framework/win32/OSWin32.h"
#include "framework/win32/WinMain.h"
#include "hgr/DefaultResourceManager.h"
#include "lang/Exception.h"
#include "platform/Folders.h"
#include "platform/VirtualKeys.h"
#include "support/LogCapture.h"
#include "support/MessageBoxStub.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

using namespace framework;
using namespace platform;
using shelltest::Lines;
using shelltest::RecordingApp;

namespace {

// Position of the first equal line, or -1 if there is none. Only whole lines match, so a caller
// must give the arguments of a recorded call too.
int indexOf(const Lines& lines, const std::string& line) {
  auto at = std::find(lines.begin(), lines.end(), line);
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

// What the entry's hooks saw, and what they should do.
struct RunRecord {
  // Copied before configure may change the record, so it holds the defaults the entry itself
  // supplies.
  AppConfig seenConfig;       // as readConfig was given it
  std::string seenFolder;     // working folder during readConfig
  // Has to be noted while the app is being made, because shut-down empties the path before runMain
  // returns.
  std::string seenUserFolder; // per-user folder while the app is made
  int contextsMade = 0;
  int appsMade = 0;
  Lines arguments; // the OS interface's, as the app sees them

  // The hooks below are optional. They have to be set before runWith: the first two are looked up
  // during start-up, and the last two are copied into the app when it is made.
  std::function<void(AppConfig&)> configure;
  std::function<void()> throwInCreateApp;
  std::function<void(RecordingApp&)> onUpdate;
  std::function<void()> onDelete;
};

// The hooks in Program are plain functions and carry no state of their own, so they reach the
// running test's record through this pointer. It is set only between SetUp and TearDown; a hook
// called outside that span would dereference null.
RunRecord* s_run = nullptr;

void readConfig(OSInterface* os, AppConfig& config) {
  s_run->seenConfig = config;
  s_run->seenFolder = workingFolder();
  if (s_run->configure)
    s_run->configure(config);
}

// Counting here lets the tests tell a run that got as far as a context from one that stopped at
// the window.
gr::Context* createContext(Window& window, int orientation) {
  ++s_run->contextsMade;
  return new shelltest::TestContext(window, orientation);
}

// The throwing hook runs before the count and before the app is created, so a run that throws here
// has made no app and appsMade stays 0.
App* createApp(OSInterface* os, gr::Context*) {
  for (const lang::String& a : os->getArguments())
    s_run->arguments.push_back(a.c_str());
  s_run->seenUserFolder = io::appDataPath().c_str();
  if (s_run->throwInCreateApp)
    s_run->throwInCreateApp();
  ++s_run->appsMade;
  // Not deleted here: the app becomes the current one in its constructor, and the entry's
  // shut-down deletes it, which is when onDelete runs.
  RecordingApp* app = new RecordingApp(os);
  app->onUpdate = s_run->onUpdate;
  app->onDelete = s_run->onDelete;
  return app;
}

// The members are filled by position: reader, app, context. That is not the order of the calls,
// since the app is handed a context that already exists.
const Program kProgram = {&readConfig, &createApp, &createContext};

class Entry : public testing::Test {
protected:
  void SetUp() override {
    s_run = &run;
    startFolder = workingFolder();
  }
  void TearDown() override {
    // A run may move the whole process to the folder of its first argument, so the folder is put
    // back for the tests that follow.
    setWorkingFolder(startFolder.c_str());
    s_run = nullptr;
  }

  // One run of the entry on a fresh shell, as in a new process.
  int runWith(Lines args = Lines{"trebuchet"}) {
    // A test may run the entry several times in one process. The new Shell drops what the run
    // before left, such as the failed flag.
    shell() = Shell();
    std::vector<char*> argv;
    // The pointers go into args, which was passed by value, so the characters are writable and
    // stay alive until runMain returns. Nothing may be added to args after this loop, as that
    // could move the strings.
    for (std::string& a : args)
      argv.push_back(&a[0]);
    // As for a C main, argv[argc] is null; the count passed below leaves this entry out.
    argv.push_back(nullptr);
    return runMain(kProgram, static_cast<int>(args.size()), argv.data());
  }

  // The app quits on its first frame; the window is active from the start.
  void quitOnFirstFrame() {
    // The message is used up by one run, so tests with several runs call this again before each of
    // them.
    desktop.inject(WM_ACTIVATE, WA_ACTIVE);
    run.onUpdate = [](RecordingApp& a) { a.quit = true; };
  }

  shelltest::ShellKit kit;
  // Refers into kit and so must stay declared after it, since members are initialised in order of
  // declaration.
  FakeWindowSystem& desktop = kit.desktop;
  support::MessageBoxStub boxes{MessageBoxResult::Ok};
  RunRecord run;
  std::string startFolder;
};

TEST_F(Entry, NormalRunStartsInOrderAndEndsWithTheQuitCode) {
  quitOnFirstFrame();
  // Has to exist before the run, as the arguments and the working folder are logged during
  // start-up.
  support::LogCapture log;
  EXPECT_EQ(0, runWith({"trebuchet", "--flag"}));

  EXPECT_EQ(1, run.contextsMade);
  EXPECT_EQ(1, run.appsMade);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(1, log.count("Argv[0]: trebuchet\n"));
  EXPECT_EQ(1, log.count("Argv[1]: --flag\n"));
  // "--flag" has no folder part, so the working folder is still the one the test began in.
  EXPECT_EQ(1, log.count("Current working directory is " + startFolder + "\n"));
  EXPECT_EQ((Lines{"trebuchet", "--flag"}), run.arguments);

  Lines calls = desktop.calls();
  EXPECT_EQ("createWindow 800 600 windowed", calls.at(0));
  // The title is the name, a blank and the size. The name is empty here, which is why two blanks
  // follow setTitle. Each comparison ties one step to the next: surface, title, mouse tracking,
  // quit.
  EXPECT_LT(indexOf(calls, "createGLSurface"), indexOf(calls, "setTitle  (800x600)"));
  EXPECT_LT(indexOf(calls, "setTitle  (800x600)"), indexOf(calls, "trackMouseLeave"));
  EXPECT_LT(indexOf(calls, "trackMouseLeave"), indexOf(calls, "postQuitMessage 0"));
  EXPECT_EQ("destroyWindow", calls.back());
  EXPECT_EQ(nullptr, shell().window);
  EXPECT_EQ(nullptr, App::getInstance());
}

TEST_F(Entry, ActivationFromWindowCreationReachesTheAppOnce) {
  // What the desktop queued while the window was made only sets the flag:
  // the app hears of the cursor, then of the active state, once.
  Lines seen;
  desktop.inject(WM_ACTIVATE, WA_ACTIVE);
  // The size travels in one number, height in the upper 16 bits and width in the lower: 600 << 16
  // | 800 stands for 800 by 600.
  desktop.inject(WM_SIZE, 0, 600 << 16 | 800);
  run.onUpdate = [&seen](RecordingApp& a) {
    // Copied inside the hook because the app is already deleted when runWith returns. The current
    // update is recorded before the hook is called, so it is the last line.
    seen = a.calls;
    a.quit = true;
  };
  EXPECT_EQ(0, runWith());
  EXPECT_EQ((Lines{"mouseMoved 0 0", "activate 1", "activateAudio 1", "update 3"}), seen);
}

TEST_F(Entry, LaterActivationStartsTheFrames) {
  // Nothing queued at creation: the app starts inactive and the first frame
  // follows the activation that arrives in the loop.
  Lines seen;
  // The idle handler can be called many times, but the activation must arrive once. Waiting for
  // App::getInstance() keeps it from being queued while the window is still being made, which is
  // the case the test before this one covers.
  bool sent = false;
  run.onUpdate = [&seen](RecordingApp& a) {
    seen = a.calls;
    a.quit = true;
  };
  // The configuration reader runs before the window is created, so the handler is in place for the
  // whole run.
  run.configure = [&](AppConfig&) {
    desktop.setIdleHandler([&] {
      if (App::getInstance() && !sent) {
        sent = true;
        desktop.inject(WM_ACTIVATE, WA_ACTIVE);
      }
    });
  };
  EXPECT_EQ(0, runWith());
  // The inactive pair comes from start-up, the active pair from the message in the loop. There is
  // no update between them: an inactive app gets no frames.
  EXPECT_EQ((Lines{"mouseMoved 0 0", "activate 0", "activateAudio 0", "activate 1",
                   "activateAudio 1", "update 3"}),
            seen);
}

TEST_F(Entry, DefaultsReachTheConfigurationReader) {
  quitOnFirstFrame();
  run.configure = [](AppConfig& c) { c.name = "Game"; };
  EXPECT_EQ(0, runWith());
  // These are the entry's own defaults, not those of a plain AppConfig, which has size 0 by 0,
  // full screen and a framerate of 60.
  const AppConfig& c = run.seenConfig;
  EXPECT_EQ(800, c.width);
  EXPECT_EQ(600, c.height);
  EXPECT_EQ(0, c.framerate);
  EXPECT_FALSE(c.fullscreen);
  EXPECT_TRUE(c.showCursor);
  EXPECT_FALSE(c.captureMouse);
  EXPECT_EQ(0, c.orientation);
  EXPECT_TRUE(c.name.empty());
  // The reader set the name, so finding it in the title shows that the title is made from the
  // record as the reader left it. A missing line gives -1 and fails the test.
  EXPECT_EQ(1, indexOf(desktop.calls(), "setTitle Game (800x600)") > 0);
  // Shut-down put the record back to its initial values.
  EXPECT_EQ(60, appConfig().framerate);
  EXPECT_TRUE(appConfig().name.empty());
}

TEST_F(Entry, FirstArgumentsFolderBecomesTheWorkingFolder) {
  support::TempFolder scratch;
  // Only "sub" exists. None of the files named in the cases do, so it is the folder part of the
  // argument that decides, not the file.
  ASSERT_EQ(0, mkdir((scratch / "sub").c_str(), 0700));
  const std::string sub = scratch / "sub";
  const struct {
    std::string argument; // relative to the scratch folder
    std::string folder;
  } cases[] = {
      {"sub/config.lua", sub},
      {"sub\\config.lua", sub},
      {"config.lua", scratch.path()},
      {"missing/config.lua", scratch.path()},
  };
  for (const auto& c : cases) {
    // The run before may have moved into "sub", and the relative arguments only make sense from
    // the scratch folder. In the last case the folder does not exist, and the run stays where it
    // was.
    ASSERT_TRUE(setWorkingFolder(scratch.path().c_str()));
    quitOnFirstFrame();
    EXPECT_EQ(0, runWith({"trebuchet", c.argument}));
    EXPECT_EQ(c.folder, run.seenFolder) << c.argument;
  }
}

TEST_F(Entry, PerUserFolderNeedsPublisherAndProduct) {
  support::TempFolder scratch;
  // Per-user data goes below this variable's folder, so the test leaves the real one of the user
  // alone. "Pub" and "Game" give <scratch>/Pub/Game.
  support::ScopedEnv env("XDG_DATA_HOME", scratch.path().c_str());
  const struct {
    const char* publisher;
    const char* product;
    std::string folder;
  } cases[] = {
      {"Pub", "Game", scratch.path() + "/Pub/Game"},
      {"Pub", "", ""},
      {"", "Game", ""},
      {"Pub", "../Game", ""}, // refused
  };
  for (const auto& c : cases) {
    quitOnFirstFrame();
    // Taking the case by reference is enough: the hook is called only inside runWith, within the
    // same round of the loop.
    run.configure = [&c](AppConfig& config) {
      config.publisher = c.publisher;
      config.product = c.product;
    };
    EXPECT_EQ(0, runWith());
    EXPECT_EQ(c.folder, run.seenUserFolder) << c.publisher << "/" << c.product;
    // Shut-down forgets the folder, so one case cannot pass its folder on to the next.
    EXPECT_TRUE(io::appDataPath().empty());
  }
}

TEST_F(Entry, ShutDownGoesInOrder) {
  quitOnFirstFrame();
  Lines order;
  // Runs inside the app's destruction. Each line after the first is added only if its condition
  // holds at that moment, so the list is a snapshot of what is already gone and what still lives.
  run.onDelete = [&] {
    Shell& s = shell();
    order.push_back("app deleted");
    if (!s.resourceManager)
      order.push_back("shell let go of the manager");
    if (hgr::globals() && hgr::globals()->defaultResourceManager)
      order.push_back("holder keeps the manager");
    // The reader set 30, so 60 can only mean that the record was reset before the app was deleted.
    if (appConfig().framerate == 60)
      order.push_back("configuration reset");
    if (s.context)
      order.push_back("context alive");
    // Writes a mark into the desktop's own list, so the deletion can be ordered against the window
    // calls, which this hook does not see.
    desktop.record("app deleted");
  };
  run.configure = [](AppConfig& c) { c.framerate = 30; };
  EXPECT_EQ(0, runWith());
  EXPECT_EQ((Lines{"app deleted", "shell let go of the manager", "holder keeps the manager",
                   "configuration reset", "context alive"}),
            order);
  Lines calls = desktop.calls();
  int quit = indexOf(calls, "postQuitMessage 0");
  // Everything after the quit message belongs to shut-down. The surface must go before the window
  // it was made for, and both after the app, which may still use the context in its destructor.
  Lines tail(calls.begin() + quit + 1, calls.end());
  EXPECT_EQ((Lines{"clipCursor null", "app deleted", "deleteGLSurface", "destroyWindow"}), tail);
  EXPECT_EQ(nullptr, hgr::globals());
  EXPECT_FALSE(shell().context);

  size_t count = desktop.calls().size();
  shutdown(); // a second time: nothing
  EXPECT_EQ(count, desktop.calls().size());
}

TEST_F(Entry, ManagerIsInstalledOnTheContext) {
  desktop.inject(WM_ACTIVATE, WA_ACTIVE);
  bool checked = false;
  run.onUpdate = [&](RecordingApp& a) {
    hgr::DefaultResourceManager* m = shell().resourceManager;
    // A failed ASSERT only leaves this lambda, not the test. The checked flag, set after the last
    // check, tells the test whether the hook got that far.
    ASSERT_TRUE(m);
    EXPECT_EQ(shell().context.get(), m->getContext());
    EXPECT_EQ(m, hgr::globals()->defaultResourceManager.get());
    // Asking for the default with no context given leads to the same manager, so there are not two
    // of them.
    EXPECT_EQ(m, hgr::DefaultResourceManager::getDefault(nullptr));
    EXPECT_TRUE(m->getExtension().empty());
    checked = true;
    a.quit = true;
  };
  EXPECT_EQ(0, runWith());
  EXPECT_TRUE(checked);
}

TEST_F(Entry, ExitCodesOfTheWaysOut) {
  const struct {
    const char* name;
    uint32_t message;
    uintptr_t wParam;
  } cases[] = {
      {"close", WM_CLOSE, 0},
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4},
  };
  for (const auto& c : cases) {
    desktop.inject(WM_ACTIVATE, WA_ACTIVE);
    desktop.inject(c.message, c.wParam);
    // The app never asks to quit here, so the message alone has to end the loop.
    run.onUpdate = nullptr;
    EXPECT_EQ(0, runWith()) << c.name;
    EXPECT_EQ(0, desktop.starvedWaits());
  }
  desktop.inject(WM_ACTIVATE, WA_ACTIVE);
  // The code given to postQuitMessage becomes the return value of the entry, whereas an app that
  // sets quit ends with 0.
  run.onUpdate = [](RecordingApp&) { windowSystem().postQuitMessage(3); };
  EXPECT_EQ(3, runWith());
}

TEST_F(Entry, NoWindowMeansExitCodeOneAndNothingMade) {
  // The box gives the window system's reason.
  desktop.failNextWindow("no display could be opened (x11 not available)");
  // A missing window is reported by its own path, with code 1 and the title "Error". Exceptions
  // use FAILURE_EXIT_CODE and the title "Error!".
  EXPECT_EQ(1, runWith());
  EXPECT_EQ(0, run.contextsMade);
  EXPECT_EQ(0, run.appsMade);
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ("Error", boxes.boxes()[0].title);
  EXPECT_EQ("Failed to create main window: no display could be opened (x11 not available)",
            boxes.boxes()[0].text);
}

TEST_F(Entry, StartUpExceptionInFullScreenFreesTheScreenBeforeTheBox) {
  run.configure = [](AppConfig& c) { c.fullscreen = true; };
  run.throwInCreateApp = [this] {
    // Marks the moment of the throw in the desktop's list, so that the calls made in response to
    // it can be cut out below.
    desktop.record("throwing");
    throw lang::Exception(lang::Format("Script {0} failed", "x.lua"));
  };
  desktop.setPrimaryMonitor(Rect{0, 0, 1024, 768});
  EXPECT_EQ(FAILURE_EXIT_CODE, runWith());
  ASSERT_EQ(1u, boxes.boxes().size());
  EXPECT_EQ("Error!", boxes.boxes()[0].title);
  EXPECT_EQ("Script x.lua failed", boxes.boxes()[0].text);
  EXPECT_TRUE(shell().failed);
  Lines calls = desktop.calls();
  EXPECT_EQ("createWindow 800 600 fullscreen", calls.at(0));
  int thrown = indexOf(calls, "throwing");
  Lines tail(calls.begin() + thrown + 1, calls.end());
  // The full-screen window is shrunk to 4 by 4 in the corner and the cursor is let go, so that
  // neither covers nor traps anything while the box is up. The second clipCursor and the two lines
  // after it are the usual shut-down; no app was made, so no deletion appears.
  EXPECT_EQ((Lines{"move 0 0 4 4", "clipCursor null", "clipCursor null", "deleteGLSurface",
                   "destroyWindow"}),
            tail);
}

TEST_F(Entry, ExceptionsOfAnyKindEndInTheBoxWithTheFailureCode) {
  const struct {
    const char* name;
    std::function<void(AppConfig&)> configure;
    // The two cases cover both sides of the window: the reader throws before there is one,
    // createApp after. The thrown int carries no text, so the box falls back to a fixed sentence.
    std::function<void()> inCreateApp;
    const char* text;
    bool windowMade;
  } cases[] = {
      {"reader", [](AppConfig&) { throw lang::Exception(lang::Format("Bad config")); }, nullptr,
       "Bad config", false},
      {"unknown", nullptr, [] { throw 42; }, "Unknown exception happened", true},
  };
  for (const auto& c : cases) {
    // A new stub in each round starts with an empty list, so exactly one box is expected each
    // time. It stands in for the fixture's stub until the round ends.
    support::MessageBoxStub stub(MessageBoxResult::Ok);
    run.configure = c.configure;
    run.throwInCreateApp = c.inCreateApp;
    // The desktop keeps the calls of all runs. The count taken here is where this round's calls
    // begin.
    size_t windows = desktop.calls().size();
    EXPECT_EQ(FAILURE_EXIT_CODE, runWith()) << c.name;
    ASSERT_EQ(1u, stub.boxes().size()) << c.name;
    EXPECT_EQ("Error!", stub.boxes()[0].title);
    EXPECT_EQ(c.text, stub.boxes()[0].text);
    Lines calls(desktop.calls().begin() + static_cast<long>(windows), desktop.calls().end());
    // The window must be the first call of this round. When the reader throws there is no such
    // line, indexOf gives -1, and the comparison is false, as windowMade says.
    EXPECT_EQ(c.windowMade, indexOf(calls, "createWindow 800 600 windowed") == 0) << c.name;
    EXPECT_EQ(nullptr, shell().window);
  }
}

TEST_F(Entry, ThrowingAppDeletionStillTakesEverythingDown) {
  quitOnFirstFrame();
  run.onDelete = [] { throw lang::Exception(lang::Format("save failed")); };
  support::LogCapture log;
  // The failure is only logged: the run had already ended normally, so its code stays 0, and the
  // remaining steps of shut-down still happen.
  EXPECT_EQ(0, runWith());
  EXPECT_EQ(1, log.count("framework: exception while deleting the application: save failed\n"));
  EXPECT_EQ("destroyWindow", desktop.calls().back());
  EXPECT_EQ(nullptr, App::getInstance());
  EXPECT_EQ(nullptr, hgr::globals());
}

// The terminal's line for a stop: the signal in a player's words and where
// the script was, from the place the error's text begins with; the Lua
// detail ("interrupted", the call stack) stays out of it.
TEST(StopNotice, NamesTheSignalAndWhereTheScriptWas) {
  const struct {
    // SIGINT and SIGTERM are given by name; another signal appears as its number, such as 1 for
    // SIGHUP.
    int signal;
    // A place is a name, a colon, digits and one more colon, at the very start; the [string "..."]
    // wrapping is taken off. "[string "x.lua"]:12" lacks the last colon and ":3:" has no name, so
    // neither counts. Null is treated like an empty text.
    const char* error;
    const char* notice;
  } cases[] = {
      {SIGINT,
       "[string \"sample/scripts/gamelogic.lua\"]:1135: interrupted (call stack not available)",
       "framework: stopped by SIGINT (Ctrl+C) in sample/scripts/gamelogic.lua, line 1135\n"},
      {SIGTERM, "[string \"a b/c.lua\"]:7: interrupted\nCall stack:\nc.lua(7)\n(end)\n",
       "framework: stopped by SIGTERM in a b/c.lua, line 7\n"},
      {SIGTERM, "game.lua:12: interrupted", "framework: stopped by SIGTERM in game.lua, line 12\n"},
      // No script place: the signal alone.
      {SIGTERM, "interrupted", "framework: stopped by SIGTERM\n"},
      {SIGINT, "settings.lua: interrupted", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, "[string \"x.lua\"]: interrupted", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, "[string \"x.lua\"]:12", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, "Failed to open x\nat: 3:", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, ":3: interrupted", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, "", "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGINT, nullptr, "framework: stopped by SIGINT (Ctrl+C)\n"},
      {SIGHUP, "a.lua:1: interrupted", "framework: stopped by signal 1 in a.lua, line 1\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(framework::stopNotice(c.signal, c.error), c.notice) << (c.error ? c.error : "null");
}

} // namespace
