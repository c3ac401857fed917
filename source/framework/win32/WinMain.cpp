#include "framework/win32/WinMain.h"

#include "framework/App.h"
#include "framework/AppConfig.h"
#include "framework/win32/OSWin32.h"
#include "framework/win32/Shell.h"
#include "framework/win32/WindowProc.h"
#include "gr/Context.h"
#include "gr/gl1/GL1_Context.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "io/AppData.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Globals.h"
#include "lang/String.h"
#include "lang/System.h"
#include "lang/Throwable.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/RunningThreads.h"
#include "platform/StopSignals.h"
#include "platform/Thread.h"
#include "platform/TimerPeriod.h"
#include "platform/WindowSystem.h"

#include <cstring>
#include <string>
#include <vector>

namespace framework {

using namespace platform;

namespace {

FrameClock s_clock = {&lang::currentTimeMicros, &platform::sleepMillis};

gr::Context* createGL1Context(Window& window, int orientation) {
  return gr::GL1_createContext(window, orientation);
}

// A first argument naming a file in a folder: the working folder becomes
// that folder ('\' or '/' ends it).
void enterConfigFolder(int argc, char** argv) {
  if (argc < 2 || !argv[1])
    return;
  const char* name = argv[1];
  const char* slash = std::strrchr(name, '\\');
  const char* forward = std::strrchr(name, '/');
  if (!slash || (forward && forward > slash))
    slash = forward;
  if (!slash)
    return;
  std::string folder(name, static_cast<size_t>(slash - name));
  setWorkingFolder(folder.c_str());
}

void logWorkingFolder() {
  char buffer[512];
  std::string folder = workingFolder();
  std::strncpy(buffer, folder.c_str(), sizeof buffer - 1);
  buffer[sizeof buffer - 1] = 0;
  debugPrint("Current working directory is %s\n", buffer);
}

void takeArguments(OSInterface& os, int argc, char** argv) {
  lang::Array<lang::String> arguments;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    arguments.add(lang::String(arg));
    debugPrint("Argv[%d]: %s\n", i, arg);
  }
  os.getArguments() = arguments;
}

// The per-user folder when the publisher and the product are configured and
// the folder can be had; else empty.
lang::String userFolder(const AppConfig& config) {
  if (config.publisher.empty() || config.product.empty())
    return lang::String();
  std::string path;
  if (!userDataFolder(config.publisher.c_str(), config.product.c_str(), &path))
    return lang::String();
  return lang::String(path.c_str());
}

// The messages that making the window produced (activation, size, move)
// reach no application yet: they only set the shell's flags, so that the
// application hears of the active state once, when start-up tells it.
void deliverCreationMessages(Window* window) {
  Message m = makeMessage(WM_NULL);
  while (windowSystem().peekMessage(&m)) {
    if (m.message == WM_QUIT) {
      windowSystem().postQuitMessage(static_cast<int>(static_cast<intptr_t>(m.wParam)));
      return;
    }
    windowProc(window, m);
  }
}

bool rotatesInput(const gr::Context& context) {
  int platform = context.getPlatform();
  return platform == gr::Context::PLATFORM_OPENGL_ES11 ||
         platform == gr::Context::PLATFORM_OPENGL_ES20 ||
         platform == gr::Context::PLATFORM_OPENGL20 || platform == gr::Context::PLATFORM_OPENGL1;
}

// Steps 2 to 19 of the start-up after the OS interface exists, then the
// loop. Returns the exit code; throws what start-up or the loop throws.
int startAndRun(const Program& program, OSWin32& os, int argc, char** argv, bool* noWindow) {
  Shell& s = shell();
  AppConfig& config = appConfig();

  enterConfigFolder(argc, argv);
  logWorkingFolder();
  takeArguments(os, argc, argv);

  config.width = 800;
  config.height = 600;
  config.framerate = 0;
  config.fullscreen = false;
  config.showCursor = true;
  if (program.readConfig)
    program.readConfig(&os, config);

  lang::String userFiles = userFolder(config);
  io::setAppDataPath(userFiles);
  if (userFiles.empty())
    debugNotice("framework: no per-user folder (publisher \"%s\", product \"%s\"): per-user files "
                "go to %s\n",
                config.publisher.c_str(), config.product.c_str(), workingFolder().c_str());

  s.mouseCaptured = config.captureMouse;
  s.fullscreen = config.fullscreen;

  s.window = createMainWindow(config.iconId, config.width, config.height, config.fullscreen);
  if (!s.window) {
    // With the window system's reason, so that a missing display says so.
    std::string text = "Failed to create main window";
    std::string reason = windowSystem().windowFailure();
    if (!reason.empty())
      text += ": " + reason;
    showMessageBox("Error", text.c_str(), MessageBoxButtons::Ok);
    *noWindow = true;
    return 1;
  }
  deliverCreationMessages(s.window);
  // After the window system's start, so that its handler (which makes a
  // quit message of the signal) stays behind ours.
  catchStopSignals();

  auto createContext = program.createContext ? program.createContext : &createGL1Context;
  s.context = createContext(*s.window, config.orientation);

  Rect client = s.window->getClientRect();
  updateWindowTitle(client.width(), client.height());

  Rect monitor;
  if (s.context && s.window->getMonitorRect(&monitor))
    s.context->setScreenSize(monitor.width(), monitor.height());

  s.resourceManager = new hgr::DefaultResourceManager(s.context);
  if (!hgr::globals())
    hgr::initGlobals();
  hgr::globals()->defaultResourceManager = s.resourceManager.get();

  if (program.createApp)
    program.createApp(&os, s.context);
  App* app = App::getInstance();

  if (app && !s.mouseCaptured) {
    Point p{0, 0};
    s.window->getCursorPos(&p);
    if (s.context && rotatesInput(*s.context))
      gr::Context::rotatePoint(p.x, p.y, *s.context);
    app->mouseMoved(p.x, p.y);
  }

  s.window->trackMouseLeave();

  if (app) {
    app->activate(s.active);
    app->activateAudio(s.active);
  }

  return runMainLoop();
}

// The place that a script error's text begins with, "[string \"name\"]:line:"
// or "name:line:", as name and line; false for text without one.
bool scriptPlace(const char* text, std::string& name, std::string& line) {
  const char* end;
  if (std::strncmp(text, "[string \"", 9) == 0) {
    const char* close = std::strstr(text + 9, "\"]:");
    if (!close)
      return false;
    name.assign(text + 9, close);
    end = close + 3;
  } else {
    const char* colon = std::strchr(text, ':');
    const char* newline = std::strchr(text, '\n');
    if (!colon || colon == text || (newline && newline < colon))
      return false;
    name.assign(text, colon);
    end = colon + 1;
  }
  const char* digits = end;
  while (*end >= '0' && *end <= '9')
    ++end;
  if (end == digits || *end != ':')
    return false;
  line.assign(digits, end);
  return true;
}

// The last catcher: frees the screen and the mouse and shows text; returns
// the exit code. After a stop signal (a script interrupted by it) the
// terminal gets stopNotice and the diagnostic stream the text: the run ends
// as a quit by the signal does, with 0.
int reportFailure(const char* text) {
  Shell& s = shell();
  s.failed = true;
  if (stopRequested()) {
    debugPrint("framework: stopped by a signal: %s\n", text);
    debugNotice("%s", stopNotice(stopSignal(), text).c_str());
    return 0;
  }
  if (s.fullscreen && s.window) {
    s.window->move(Rect{0, 0, 4, 4});
    s.window->clipCursor(nullptr);
  }
  showMessageBox("Error!", text, MessageBoxButtons::Ok, MessageBoxIcon::Error,
                 s.window);
  return FAILURE_EXIT_CODE;
}

// Tells of the threads still running once everything is taken down: each
// part ends its own, so any left is a fault that the exit would race with.
void noticeThreadsLeft() {
  std::vector<std::string> left = otherRunningThreads();
  if (left.empty())
    return;
  std::string names;
  for (const std::string& name : left)
    names += (names.empty() ? "" : ", ") + name;
  debugNotice("framework: %u threads still running at exit: %s\n",
              static_cast<unsigned>(left.size()), names.c_str());
}

} // namespace

std::string stopNotice(int signal, const char* error) {
  std::string notice = "framework: stopped by ";
  if (signal == SIGINT)
    notice += "SIGINT (Ctrl+C)";
  else if (signal == SIGTERM)
    notice += "SIGTERM";
  else
    notice += "signal " + std::to_string(signal);
  std::string name, line;
  if (error && scriptPlace(error, name, line))
    notice += " in " + name + ", line " + line;
  return notice + "\n";
}

FrameClock setFrameClock(const FrameClock& clock) {
  FrameClock old = s_clock;
  s_clock.now = clock.now ? clock.now : &lang::currentTimeMicros;
  s_clock.sleep = clock.sleep ? clock.sleep : &platform::sleepMillis;
  return old;
}

int runMain(const Program& program, int argc, char** argv) {
  TimeCaps caps{1, 1};
  timeGetDevCaps(&caps);
  unsigned period = caps.periodMin;
  timeBeginPeriod(period);

  int exitCode = 0;
  OSWin32 os;
  try {
    bool noWindow = false;
    exitCode = startAndRun(program, os, argc, argv, &noWindow);
    if (noWindow) {
      windowSystem().close();
      noticeThreadsLeft();
      timeEndPeriod(period);
      return exitCode;
    }
  } catch (const lang::Throwable& e) {
    exitCode = reportFailure(e.getMessageText().c_str());
  } catch (...) {
    exitCode = reportFailure("Unknown exception happened");
  }
  shutdown();
  noticeThreadsLeft();
  timeEndPeriod(period);
  return exitCode;
}

int runMainLoop() {
  Shell& s = shell();
  WindowSystem& desktop = windowSystem();
  int64_t frameStart = s_clock.now();
  Message m = makeMessage(WM_NULL);
  while (m.message != WM_QUIT) {
    if (s.active) {
      if (desktop.peekMessage(&m)) {
        if (m.message != WM_QUIT)
          windowProc(s.window, m);
        continue;
      }
      int64_t now = s_clock.now();
      float dt = static_cast<float>(static_cast<double>(now - frameStart) * 1e-6);
      frameStart = now;
      updateFrame(dt);
      int framerate = appConfig().framerate;
      if (framerate > 0) {
        int64_t period = 1000000 / framerate;
        while (s_clock.now() - now < period)
          s_clock.sleep(1);
      }
    } else if (desktop.waitMessage(&m) > 0) {
      windowProc(s.window, m);
    }
  }
  return static_cast<int>(static_cast<intptr_t>(m.wParam));
}

void updateFrame(float dt) {
  Shell& s = shell();
  App* app = App::getInstance();
  if (!app)
    return;
  gr::Context* context = s.context;
  if (s.mouseCaptured && s.window) {
    if (s.active && context && context->isReady() && !app->quit) {
      s.window->setCapture(true);
      Rect client = s.window->getClientRect();
      s.window->setCursorPos(Point{client.right / 2, client.bottom / 2});
    } else {
      s.window->setCapture(false);
    }
  }
  if (!s.active || !context || !context->isReady())
    return;
  if (dt < 0.f)
    dt = 0.f;
  if (dt > 0.1f)
    dt = 0.1f;
  context->setTime(context->getTime() + dt);
  app->update(dt, context, 3);
  if (app->quit) {
    if (s.window)
      s.window->setCapture(false);
    windowSystem().postQuitMessage(0);
  }
}

void shutdown() {
  Shell& s = shell();
  if (s.shutDown)
    return;
  if (s.window)
    s.window->clipCursor(nullptr);
  s.shutDown = true;

  s.resourceManager.reset();
  setConfig(AppConfig());

  if (App::getInstance()) {
    // A failing application must not keep the rest from being taken down.
    try {
      App::destroyInstance();
    } catch (const lang::Throwable& e) {
      debugNotice("framework: exception while deleting the application: %s\n",
                  e.getMessageText().c_str());
    } catch (...) {
      debugNotice("framework: unknown exception while deleting the application\n");
    }
  }
  io::setAppDataPath(lang::String());

  hgr::destroyGlobals();
  s.context.reset();
  lang::Globals::destroy();

  delete s.window;
  s.window = nullptr;
  // The display too, with the driver threads it keeps: none may be left to
  // end while the process exits.
  windowSystem().close();
}

} // namespace framework
