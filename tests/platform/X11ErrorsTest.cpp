// Xlib's errors while the SDL desktop runs on a real X display (xvfb-run
// provides one), and after it closed: an event sent to a window that is
// gone is dropped, as SDL's wakeup of a wait can be once the waiting window
// was destroyed; every other error reaches the handler that was installed
// before the desktop started. Skipped without a display.
#include "platform/WindowSystem.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace platform;

namespace {

// The handler installed before the desktop: it records what reaches it.
int s_passedOn = 0;
int s_lastRequest = 0;
int s_lastCode = 0;

int recordError(Display*, XErrorEvent* error) {
  ++s_passedOn;
  s_lastRequest = error->request_code;
  s_lastCode = error->error_code;
  return 0;
}

// Runs in a process of its own, whose first handler is recordError; ends
// it with the number of wrong outcomes, each told on standard error.
void sendAndFail() {
  XSetErrorHandler(&recordError);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  support::LogCapture log;
  WindowParams params;
  params.title = "X error test";
  params.width = 64;
  params.height = 48;
  std::unique_ptr<platform::Window> window(windowSystem().createWindow(params));
  if (!window) {
    std::fprintf(stderr, "no window on the display\n");
    _exit(2);
  }
  // A connection of the test's own, as SDL's wakeups have one of theirs.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no second connection to the display\n");
    _exit(2);
  }
  const ::Window root = DefaultRootWindow(display);
  const ::Window gone = XCreateSimpleWindow(display, root, 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);

  struct Case {
    const char* what;
    void (*cause)(Display*, ::Window root, ::Window gone);
    int request; // the request that reaches recordError, 0 for none
    int code;
  };
  const Case cases[] = {
      {"an event sent to a window that is gone",
       [](Display* d, ::Window, ::Window w) {
         XEvent e = {};
         e.xclient.type = ClientMessage;
         e.xclient.window = w;
         e.xclient.format = 8;
         XSendEvent(d, w, False, NoEventMask, &e);
       },
       0, 0},
      {"a window that is gone mapped",
       [](Display* d, ::Window, ::Window w) { XMapWindow(d, w); }, X_MapWindow, BadWindow},
      {"an event sent with a mask that no event has",
       [](Display* d, ::Window r, ::Window) {
         XEvent e = {};
         e.xclient.type = ClientMessage;
         e.xclient.window = r;
         e.xclient.format = 8;
         XSendEvent(d, r, False, 1L << 30, &e);
       },
       X_SendEvent, BadValue},
  };
  int wrong = 0;
  for (const char* phase : {"while the desktop is open", "once it was closed"}) {
    for (const Case& c : cases) {
      const int before = s_passedOn;
      s_lastRequest = s_lastCode = 0;
      c.cause(display, root, gone);
      XSync(display, False);
      const bool passed = s_passedOn != before;
      if (passed != (c.request != 0) ||
          (passed && (s_lastRequest != c.request || s_lastCode != c.code))) {
        std::fprintf(stderr, "%s, %s: %s (request %d, error %d)\n", c.what, phase,
                     passed ? "passed on" : "not passed on", s_lastRequest, s_lastCode);
        ++wrong;
      }
    }
    window.reset();
    windowSystem().close();
  }
  XCloseDisplay(display);
  const int logged = log.countContaining("BadWindow from X_SendEvent");
  if (logged != 1) {
    std::fprintf(stderr, "the dropped events were logged %d times\n", logged);
    ++wrong;
  }
  std::fflush(nullptr);
  _exit(wrong);
}

TEST(X11ErrorsDeathTest, AnEventForAGoneWindowIsDroppedAndOtherErrorsPassOn) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    GTEST_SKIP() << "no X display";
  // A new process, whose desktop starts after recordError was installed.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sendAndFail(), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
