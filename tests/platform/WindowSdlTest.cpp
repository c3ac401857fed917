// The SDL desktop on a real X display (xvfb-run provides one); skipped
// without a display.
#include "platform/GLSurface.h"
#include "platform/RunningThreads.h"
#include "platform/WindowSystem.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;

namespace {

class WindowSdl : public testing::Test {
protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no X display";
    // The test environment asks for SDL's dummy driver, which has no OpenGL.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WindowParams params;
    params.title = "window test";
    params.width = 320;
    params.height = 240;
    window_.reset(windowSystem().createWindow(params));
    ASSERT_TRUE(window_) << "no window on the display";
    drain();
  }

  // Takes every message waiting; returns the last WM_SIZE seen (0 when none).
  Message drain() {
    Message m, size = makeMessage(WM_NULL);
    while (windowSystem().peekMessage(&m)) {
      if (m.message == WM_SIZE)
        size = m;
      if (m.message == WM_ACTIVATE && loWord(m.wParam) != WA_INACTIVE)
        activated_ = true;
    }
    return size;
  }

  // Waits (with a loaded machine's bound) for the WM_SIZE of a client size.
  bool sizeArrives(int width, int height) {
    return support::eventually([&] {
      Message m = drain();
      return m.message == WM_SIZE && m.lParam == makeLParam(width, height);
    });
  }

  std::unique_ptr<Window> window_;
  bool activated_ = false; // an activation was waiting
};

typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*ClearFn)(unsigned);
typedef void (*ReadPixelsFn)(int, int, int, int, unsigned, unsigned, void*);

} // namespace

TEST_F(WindowSdl, ActivationIsWaitingOnceTheWindowIsMade) {
  // Reported by the desktop, or made up when it reports none in time.
  EXPECT_TRUE(activated_);
}

TEST_F(WindowSdl, OpenGLContextDrawsIntoTheWindow) {
  std::unique_ptr<GLSurface> surface(window_->createGLSurface());
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->makeCurrent());
  EXPECT_GE(surface->depthBits(), 24);
  surface->setSwapInterval(0); // may be refused; either way drawing goes on

  auto clearColor = reinterpret_cast<ClearColorFn>(surface->getProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(surface->getProcAddress("glClear"));
  auto readPixels = reinterpret_cast<ReadPixelsFn>(surface->getProcAddress("glReadPixels"));
  ASSERT_TRUE(clearColor && clear && readPixels);
  const unsigned GL_COLOR_BUFFER_BIT = 0x4000, GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401;
  clearColor(1.0f, 0.0f, 1.0f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {1, 2, 3, 4};
  readPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);
  surface->swapBuffers();
}

// Closing the desktop after its last window ends the threads that the
// display's OpenGL driver started for the drawing: its shader cache's, and
// llvmpipe's unless LP_NUM_THREADS=0 has it draw on the caller's thread.
TEST_F(WindowSdl, ClosingTheDesktopEndsTheDriversThreads) {
  {
    std::unique_ptr<GLSurface> surface(window_->createGLSurface());
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    auto clear = reinterpret_cast<ClearFn>(surface->getProcAddress("glClear"));
    ASSERT_TRUE(clear);
    clear(0x4000); // GL_COLOR_BUFFER_BIT
    surface->swapBuffers();
  }
  window_.reset();
  drain();
  windowSystem().close();
  ASSERT_TRUE(runningThreadsListed()) << "no thread list to check";
  std::string left;
  for (const std::string& name : otherRunningThreads())
    left += " " + name;
  EXPECT_EQ(left, "") << "threads still running after the desktop was closed";
}

// Titles reach SDL as UTF-8: other bytes (a Latin-1 name, a title cut in
// the middle of a character) are escaped, well-formed text is kept.
TEST_F(WindowSdl, TitlesThatAreNotUtf8AreEscaped) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"Tr\xe9" "buchet (800x600)", "Tr\\xe9buchet (800x600)"},
      {"Tr\xc3\xa9" "buchet", "Tr\xc3\xa9" "buchet"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
  };
  for (const auto& c : cases) {
    window_->setTitle(c.given);
    EXPECT_EQ(window_->getTitle(), c.shown);
  }
}

TEST_F(WindowSdl, TitleSizeAndMonitor) {
  window_->setTitle("Game (320x240)");
  EXPECT_EQ(window_->getTitle(), "Game (320x240)");
  Rect client = window_->getClientRect();
  EXPECT_EQ(client.width(), 320);
  EXPECT_EQ(client.height(), 240);

  window_->setClientSize(400, 300);
  EXPECT_TRUE(sizeArrives(400, 300));
  EXPECT_EQ(window_->getClientRect().width(), 400);

  Rect monitor, primary;
  ASSERT_TRUE(window_->getMonitorRect(&monitor));
  ASSERT_TRUE(windowSystem().getPrimaryMonitorRect(&primary));
  EXPECT_GT(monitor.width(), 0);
  EXPECT_EQ(monitor.width(), primary.width());
  EXPECT_EQ(monitor.height(), primary.height());

  Placement placement;
  ASSERT_TRUE(window_->getPlacement(&placement));
  EXPECT_EQ(placement.show, ShowState::Normal);
  EXPECT_EQ(placement.normal.width(), 400);
  EXPECT_EQ(placement.normal.height(), 300);
}

TEST_F(WindowSdl, FullScreenCoversTheMonitorAndComesBack) {
  Rect monitor;
  ASSERT_TRUE(window_->getMonitorRect(&monitor));
  window_->setFullscreen(true);
  EXPECT_TRUE(window_->isFullscreen());
  EXPECT_TRUE(sizeArrives(monitor.width(), monitor.height()));

  window_->setFullscreen(false);
  EXPECT_FALSE(window_->isFullscreen());
  window_->setPlacement(Placement{ShowState::Normal, Rect{0, 0, 300, 200}});
  EXPECT_TRUE(sizeArrives(300, 200));
  Rect client = window_->getClientRect();
  EXPECT_EQ(client.width(), 300);
  EXPECT_EQ(client.height(), 200);
}

TEST_F(WindowSdl, PostedQuitEndsAWait) {
  windowSystem().postQuitMessage(5);
  Message m;
  ASSERT_EQ(windowSystem().waitMessage(&m), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
}
