// The main loop and the frame step with a clock that only moves when told.
#include "ShellTestKit.h"

#include "framework/KeyCode.h"
#include "framework/win32/WinMain.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace framework;
using namespace platform;
using shelltest::Lines;
using shelltest::RecordingApp;
using shelltest::ShellKit;

namespace {

// Microseconds; each 1 ms sleep moves it on by 1000.
int64_t s_now = 0;
int s_sleeps = 0;

int64_t fakeNow() { return s_now; }
void fakeSleep(int millis) {
  ++s_sleeps;
  s_now += 1000 * static_cast<int64_t>(millis);
}

class MainLoop : public testing::Test {
protected:
  void SetUp() override {
    s_now = 5000000;
    s_sleeps = 0;
    previous_ = setFrameClock(FrameClock{&fakeNow, &fakeSleep});
    appConfig().framerate = 0;
  }
  void TearDown() override { setFrameClock(previous_); }

  // Runs frames until the app has seen count updates, then quits.
  void quitAfter(RecordingApp& app, int count) {
    std::function<void(RecordingApp&)> before = app.onUpdate;
    app.onUpdate = [before, count](RecordingApp& a) {
      if (before)
        before(a);
      if (static_cast<int>(a.dts.size()) >= count)
        a.quit = true;
    };
  }

  ShellKit kit;
  FrameClock previous_;
};

TEST_F(MainLoop, FrameRateLimitKeepsTheFramePeriod) {
  const struct {
    int framerate;
    int64_t frameCost; // microseconds that one update takes
    int64_t period;    // from one frame's start to the next
    int sleepsPerFrame;
  } cases[] = {
      {0, 0, 0, 0},         {-30, 2500, 2500, 0},  {60, 0, 17000, 17},
      {60, 5500, 17500, 12}, {60, 20000, 20000, 0}, {1000, 0, 1000, 1},
      {30, 33333, 33333, 0}, {7, 0, 143000, 143},
  };
  for (const auto& c : cases) {
    ShellKit local;
    RecordingApp& app = local.openAll();
    s_now = 5000000;
    appConfig().framerate = c.framerate;
    int64_t cost = c.frameCost;
    app.onUpdate = [cost](RecordingApp&) { s_now += cost; };
    quitAfter(app, 4);
    s_sleeps = 0;

    EXPECT_EQ(0, runMainLoop());
    ASSERT_EQ(4u, app.dts.size());
    EXPECT_EQ(0.f, app.dts[0]); // the first frame starts with the loop
    for (size_t i = 1; i < app.dts.size(); ++i)
      EXPECT_FLOAT_EQ(std::min(0.1f, static_cast<float>(c.period * 1e-6)), app.dts[i])
          << "frame rate " << c.framerate << ", cost " << c.frameCost;
    // The last frame posts the quit and still keeps its period.
    EXPECT_EQ(4 * c.sleepsPerFrame, s_sleeps) << "frame rate " << c.framerate;
  }
}

TEST_F(MainLoop, LongAndBackwardFramesAreClamped) {
  RecordingApp& app = kit.openAll();
  const int64_t steps[] = {500000, -3000, 40000, 100001};
  int frame = 0;
  app.onUpdate = [&](RecordingApp& a) {
    if (frame < 4)
      s_now += steps[frame++];
    else
      a.quit = true;
  };
  EXPECT_EQ(0, runMainLoop());
  ASSERT_EQ(5u, app.dts.size());
  EXPECT_FLOAT_EQ(0.1f, app.dts[1]);
  EXPECT_EQ(0.f, app.dts[2]);
  EXPECT_FLOAT_EQ(0.04f, app.dts[3]);
  EXPECT_FLOAT_EQ(0.1f, app.dts[4]);
  EXPECT_FLOAT_EQ(0.1f + 0.f + 0.04f + 0.1f, shell().context->getTime());
}

TEST_F(MainLoop, InactiveWindowRunsNoFrames) {
  RecordingApp& app = kit.openAll();
  shell().active = false;
  kit.desktop.inject(WM_KEYDOWN, 'A');
  kit.desktop.inject(WM_KEYUP, 'A');
  s_now += 3000000;
  // The fake's wait ends the loop once nothing is left to deliver.
  EXPECT_EQ(FakeWindowSystem::STARVED_QUIT_CODE, runMainLoop());
  EXPECT_EQ((Lines{"keyDown 1", "keyUp 1"}), app.take());
  EXPECT_TRUE(app.dts.empty());
  EXPECT_EQ(0.f, shell().context->getTime());
  EXPECT_EQ(1, kit.desktop.starvedWaits());
}

TEST_F(MainLoop, WaitingMessagesComeBeforeTheNextFrame) {
  RecordingApp& app = kit.openAll();
  kit.desktop.inject(WM_KEYDOWN, 'A');
  kit.desktop.inject(WM_KEYDOWN, 'B');
  int round = 0;
  kit.desktop.setIdleHandler([&] {
    if (++round == 2) {
      kit.desktop.inject(WM_KEYUP, 'A');
      kit.desktop.inject(WM_MOUSEWHEEL, makeWParam(0, -120));
    }
  });
  quitAfter(app, 3);
  EXPECT_EQ(0, runMainLoop());
  EXPECT_EQ((Lines{"keyDown 1", "keyDown 2", "update 3", "keyUp 1", "mouseWheel -1", "update 3",
                   "update 3"}),
            app.take());
}

TEST_F(MainLoop, DeactivationStopsFramesUntilActivation) {
  RecordingApp& app = kit.openAll();
  int round = 0;
  kit.desktop.setIdleHandler([&] {
    ++round;
    if (round == 2)
      kit.desktop.inject(WM_ACTIVATE, WA_INACTIVE);
    if (round == 3) { // waiting now
      s_now += 9000000;
      kit.desktop.inject(WM_ACTIVATE, WA_ACTIVE);
    }
  });
  quitAfter(app, 3);
  EXPECT_EQ(0, runMainLoop());
  // One frame of dt 0 right after the deactivation shows the paused game;
  // then nothing until the window is active again.
  EXPECT_EQ((Lines{"update 3", "activate 0", "activateAudio 0", "update 1", "activate 1",
                   "activateAudio 1", "update 3"}),
            app.take());
  EXPECT_EQ(0.f, app.dts[1]);
  // The time spent inactive reaches the next frame only up to the clamp.
  EXPECT_FLOAT_EQ(0.1f, app.dts[2]);
  EXPECT_FLOAT_EQ(0.1f, shell().context->getTime()); // the redraw adds no time
}

TEST_F(MainLoop, ExposureRedrawsAnInactiveWindow) {
  RecordingApp& app = kit.openAll();
  shell().active = false;
  kit.desktop.inject(WM_PAINT);
  kit.desktop.inject(WM_PAINT);
  EXPECT_EQ(FakeWindowSystem::STARVED_QUIT_CODE, runMainLoop());
  EXPECT_EQ((Lines{"update 1", "update 1"}), app.take());
  EXPECT_EQ((std::vector<float>{0.f, 0.f}), app.dts);
  EXPECT_EQ(0.f, shell().context->getTime());
  EXPECT_EQ(1, kit.desktop.starvedWaits()); // still blocking between messages
}

TEST_F(MainLoop, QuitRequestEndsTheRunAfterItsFrame) {
  RecordingApp& app = kit.openAll();
  appConfig().framerate = 60;
  app.onUpdate = [](RecordingApp& a) { a.quit = true; };
  kit.desktop.takeCalls();
  EXPECT_EQ(0, runMainLoop());
  Lines calls = kit.desktop.takeCalls();
  EXPECT_EQ((Lines{"postQuitMessage 0"}), calls);
  EXPECT_EQ((Lines{"update 3"}), app.take());
  EXPECT_EQ(17, s_sleeps); // the frame that asked to quit keeps its period
}

TEST_F(MainLoop, QuitCodeIsTheExitCode) {
  RecordingApp& app = kit.openAll();
  app.onUpdate = [](RecordingApp&) { windowSystem().postQuitMessage(42); };
  EXPECT_EQ(42, runMainLoop());
  EXPECT_EQ(1u, app.dts.size());
}

TEST_F(MainLoop, FrameStepNeedsAnActiveReadyWindow) {
  RecordingApp& app = kit.openAll();
  shelltest::TestContext& context = static_cast<shelltest::TestContext&>(*shell().context);
  context.ready = false;
  updateFrame(0.05f);
  context.ready = true;
  shell().active = false;
  updateFrame(0.05f);
  EXPECT_TRUE(app.dts.empty());
  EXPECT_EQ(0.f, context.getTime());
  shell().active = true;
  updateFrame(0.05f);
  EXPECT_EQ((Lines{"update 3"}), app.take());
  EXPECT_FLOAT_EQ(0.05f, context.getTime());
}

TEST_F(MainLoop, RelativeMouseModeRecentresEveryFrame) {
  RecordingApp& app = kit.openAll(640, 480);
  shell().mouseCaptured = true;
  kit.window().state().cursor = Point{10, 10};
  kit.desktop.takeCalls();

  updateFrame(0.01f);
  EXPECT_EQ((Lines{"setCapture 1", "setCursorPos 320 240"}), kit.desktop.takeCalls());
  // The move that the recentring queued is a move to the centre: (0, 0).
  Message m;
  ASSERT_TRUE(kit.desktop.peekMessage(&m));
  windowProc(shell().window, m);
  EXPECT_EQ((Lines{"update 3", "mouseMoved 0 0"}), app.take());
  kit.desktop.takeCalls();

  // Not active, not ready or quitting: the capture ends.
  shelltest::TestContext& context = static_cast<shelltest::TestContext&>(*shell().context);
  shell().active = false;
  updateFrame(0.01f);
  EXPECT_EQ((Lines{"setCapture 0"}), kit.desktop.takeCalls());
  shell().active = true;
  updateFrame(0.01f);
  context.ready = false;
  updateFrame(0.01f);
  context.ready = true;
  updateFrame(0.01f);
  EXPECT_EQ((Lines{"setCapture 1", "setCursorPos 320 240", "setCapture 0", "setCapture 1",
                   "setCursorPos 320 240"}),
            kit.desktop.takeCalls());
  app.quit = true;
  updateFrame(0.01f);
  EXPECT_EQ((Lines{"setCapture 0", "postQuitMessage 0"}), kit.desktop.takeCalls());

  shell().mouseCaptured = false;
  app.quit = false;
  updateFrame(0.01f);
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
}

TEST_F(MainLoop, NoAppNoFrame) {
  kit.openWindow();
  kit.makeContext();
  shell().active = true;
  updateFrame(0.05f);
  EXPECT_EQ(0.f, shell().context->getTime());
}

} // namespace
