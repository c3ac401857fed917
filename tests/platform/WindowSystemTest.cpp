// The message queue of the desktops and the fake desktop that the shell's
// tests run on.
#include "platform/fake/FakeWindow.h"
#include "platform/fake/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Goes through windowSystem(), so the window comes from whichever desktop is installed at the time
// of the call. The caller owns the result, which is null when creation fails.
std::unique_ptr<Window> makeWindow(const WindowParams& params) {
  return std::unique_ptr<Window>(windowSystem().createWindow(params));
}

} // namespace

TEST(WindowSystem, SdlQueueDeliversAPostedQuitFirst) {
  // A posted quit comes back at once, before anything the desktop has not
  // yet handed out, so a wait never blocks on it.
  WindowSystem& desktop = windowSystem();
  Message m;
  // Empties the queue first, so that the next message read can only be the quit posted below.
  while (desktop.peekMessage(&m)) {
  }
  desktop.postQuitMessage(3);
  desktop.postQuitMessage(7); // one quit, the last code
  ASSERT_TRUE(desktop.peekMessage(&m));
  EXPECT_EQ(m.message, WM_QUIT);
  // wParam is unsigned; the cast to a signed type of pointer width brings back negative exit codes
  // such as the -2 below.
  EXPECT_EQ(static_cast<intptr_t>(m.wParam), 7);
  desktop.postQuitMessage(-2);
  // waitMessage returns 0 for a quit and 1 for other messages, which is what ends a message loop.
  EXPECT_EQ(desktop.waitMessage(&m), 0);
  EXPECT_EQ(static_cast<intptr_t>(m.wParam), -2);
}

TEST(WindowSystem, FakeInstallsItselfWhileInScope) {
  // The desktop in place before is remembered by address. Each fake puts back the one it replaced,
  // so nested fakes must end in reverse order, as scopes make them do.
  WindowSystem* sdl = &windowSystem();
  {
    FakeWindowSystem fake;
    EXPECT_EQ(&windowSystem(), &fake);
    {
      FakeWindowSystem inner;
      EXPECT_EQ(&windowSystem(), &inner);
    }
    EXPECT_EQ(&windowSystem(), &fake);
  }
  EXPECT_EQ(&windowSystem(), sdl);
}

TEST(WindowSystem, FakeQueueOrderIdleHandlerAndStarvedWait) {
  FakeWindowSystem fake;
  fake.inject(WM_KEYDOWN, 'A');
  fake.inject(WM_KEYUP, 'A');
  Message m;
  ASSERT_TRUE(fake.peekMessage(&m));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  // A posted quit comes before input still waiting.
  fake.postQuitMessage(0);
  EXPECT_EQ(fake.waitMessage(&m), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(fake.waitMessage(&m), 1);
  EXPECT_EQ(m.message, WM_KEYUP);

  int idleRuns = 0;
  // The handler runs when the queue is empty and may fill it: its first run injects WM_CLOSE,
  // which the same peek then returns. Later runs add nothing.
  fake.setIdleHandler([&] {
    if (++idleRuns == 1)
      fake.inject(WM_CLOSE);
  });
  ASSERT_TRUE(fake.peekMessage(&m));
  EXPECT_EQ(m.message, WM_CLOSE);
  EXPECT_FALSE(fake.peekMessage(&m));
  EXPECT_EQ(fake.waitMessage(&m), 0);
  // With the queue still empty after the idle handler, a real wait would block forever; the fake
  // ends it with a quit carrying this code and counts it.
  EXPECT_EQ(static_cast<intptr_t>(m.wParam), FakeWindowSystem::STARVED_QUIT_CODE);
  EXPECT_EQ(fake.starvedWaits(), 1);
  // One run for the peek that got WM_CLOSE, one for the peek that found nothing and one for the
  // starved wait.
  EXPECT_EQ(idleRuns, 3);
}

TEST(WindowSystem, FakeWindowGeometry) {
  FakeWindowSystem fake;
  fake.setPrimaryMonitor(Rect{0, 0, 1280, 720});

  WindowParams params;
  params.title = "Loading...";
  params.width = 800;
  params.height = 600;
  params.fullscreen = true;
  std::unique_ptr<Window> w = makeWindow(params);
  ASSERT_TRUE(w);
  // The reference is good only while w lives, as the window belongs to the unique_ptr.
  FakeWindow& fw = *fake.window();
  // Full screen covers the monitor; the placement to return to is the
  // configured client size at the origin.
  EXPECT_EQ(w->getClientRect().width(), 1280);
  EXPECT_TRUE(w->isFullscreen());
  Placement placement;
  ASSERT_TRUE(w->getPlacement(&placement));
  EXPECT_EQ(placement.show, ShowState::Normal);
  EXPECT_EQ(placement.normal.right, 800);
  EXPECT_EQ(placement.normal.bottom, 600);

  w->setFullscreen(false);
  // Leaving full screen comes first, then the saved placement brings the 800x600 client area back.
  w->setPlacement(placement);
  EXPECT_FALSE(w->isFullscreen());
  EXPECT_EQ(w->getClientRect().width(), 800);
  EXPECT_EQ(w->getClientRect().height(), 600);

  // A minimized window has an empty client area, so code that divides by its size has to expect 0.
  w->minimize();
  EXPECT_EQ(w->getClientRect().width(), 0);
  EXPECT_EQ(w->getClientRect().height(), 0);
  w->restore();
  w->move(Rect{10, 20, 330, 260});
  // The client area now starts at (10, 20), so the client point (1, 2) lies at (11, 22) on the
  // screen.
  Point p = w->clientToScreen(Point{1, 2});
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  // The top left corner stays put: right becomes 10 + 100 = 110 and bottom 20 + 50 = 70.
  w->setClientSize(100, 50);
  EXPECT_EQ(fw.state().client.left, 10);
  EXPECT_EQ(fw.state().client.right, 110);
  EXPECT_EQ(fw.state().client.bottom, 70);

  fw.state().placementFails = true;
  EXPECT_FALSE(w->getPlacement(&placement));
  fake.setHasMonitor(false);
  Rect r;
  EXPECT_FALSE(w->getMonitorRect(&r));
}

TEST(WindowSystem, FakeRecordsCallsAndFollowsTheCursor) {
  FakeWindowSystem fake;
  WindowParams params;
  params.width = 200;
  params.height = 100;
  params.arrowCursor = false;
  std::unique_ptr<Window> w = makeWindow(params);
  ASSERT_TRUE(w);
  FakeWindow& fw = *fake.window();
  // Drops the record of the window's creation. takeCalls also empties the list, so each later take
  // holds only what came after the one before.
  fake.takeCalls();

  Rect clip{0, 0, 200, 100};
  w->clipCursor(&clip);
  w->clipCursor(nullptr);
  w->setCapture(true);
  // Capture is already set, so this repeat leaves no record: six calls give five entries below.
  w->setCapture(true);
  w->setCursorVisible(true); // a window made without a cursor shows none
  EXPECT_FALSE(fw.state().cursorVisible);
  w->trackMouseLeave();
  std::vector<std::string> expected = {"clipCursor 0 0 200 100", "clipCursor null",
                                       "setCapture 1", "setCursorVisible 1", "trackMouseLeave"};
  EXPECT_EQ(fake.takeCalls(), expected);

  // Moving the cursor sends a mouse move; putting it where it is does not.
  w->setCursorPos(Point{100, 50});
  // Still recorded as a call, which is why the last list names setCursorPos twice while only one
  // message is queued.
  w->setCursorPos(Point{100, 50});
  EXPECT_EQ(fake.queued(), 1);
  Message m;
  ASSERT_TRUE(fake.peekMessage(&m));
  EXPECT_EQ(m.message, WM_MOUSEMOVE);
  EXPECT_EQ(m.lParam, makeLParam(100, 50));
  Point at;
  ASSERT_TRUE(w->getCursorPos(&at));
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 50);

  std::unique_ptr<GLSurface> surface(w->createGLSurface());
  ASSERT_TRUE(surface);
  surface->makeCurrent();
  surface->setSwapInterval(1);
  surface->swapBuffers();
  // The surface goes before its window, so "deleteGLSurface" is recorded ahead of "destroyWindow".
  surface.reset();
  fake.failNextSurface();
  // A refused surface is null but still recorded, marked "failed"; the window refused below is
  // treated alike.
  EXPECT_EQ(w->createGLSurface(), nullptr);
  w.reset();
  // Once the window is destroyed the fake no longer points to it, and fw must not be used from
  // here on.
  EXPECT_EQ(fake.window(), nullptr);
  fake.failNextWindow();
  EXPECT_FALSE(makeWindow(params));

  std::vector<std::string> tail = fake.takeCalls();
  std::vector<std::string> expectedTail = {
      "setCursorPos 100 50", "setCursorPos 100 50", "createGLSurface",
      "makeCurrent", "setSwapInterval 1", "swapBuffers", "deleteGLSurface",
      "createGLSurface failed", "destroyWindow", "createWindow 200 100 windowed failed"};
  EXPECT_EQ(tail, expectedTail);
}
