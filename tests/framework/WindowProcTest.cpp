// The main window's procedure and the OS interface over a fake desktop.
#include "ShellTestKit.h"

#include "framework/KeyCode.h"
#include "framework/win32/OSWin32.h"
#include "platform/VirtualKeys.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace framework;
using namespace platform;
using shelltest::Lines;
using shelltest::RecordingApp;
using shelltest::ShellKit;

namespace {

// '5' and VK_NUMPAD5 share code 65, so the app hears one press for three key-downs. The first
// key-up releases the code, whichever key it comes from; the second finds it no longer held and is
// dropped.
TEST(WindowProc, RepeatedKeyDownsReachTheAppOnce) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  kit.send(WM_KEYDOWN, '5');
  kit.send(WM_KEYDOWN, '5');
  kit.send(WM_KEYDOWN, VK_NUMPAD5); // the same code from the keypad
  kit.send(WM_KEYUP, VK_NUMPAD5);
  kit.send(WM_KEYUP, '5');
  kit.send(WM_KEYDOWN, VK_MENU); // no code: nothing
  EXPECT_EQ((Lines{"keyDown 65", "keyUp 65"}), app.take());
  // VK_MENU was sent last, so a hand-over to the default procedure would stand at the end of the
  // list.
  EXPECT_TRUE(kit.desktop.takeCalls().back().find("defaultProcedure") == std::string::npos);
}

// A notch is 120 units and the division cuts towards zero: 32767 / 120 gives 273 and -32768 / 120
// gives -273. Half a notch still reaches the app, as 0 steps.
TEST(WindowProc, WheelDeltaBecomesWholeNotches) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  const struct {
    int delta;
    int steps;
  } cases[] = {{240, 2}, {-120, -1}, {60, 0}, {-60, 0}, {-240, -2}, {32767, 273}, {-32768, -273}};
  for (const auto& c : cases) {
    // The delta is the signed high word; the button flag in the low word must not change the
    // result.
    kit.send(WM_MOUSEWHEEL, makeWParam(MK_LBUTTON, c.delta));
    EXPECT_EQ((Lines{"mouseWheel " + std::to_string(c.steps)}), app.take()) << c.delta;
  }
}

// Buttons go through the same held-key table as the keyboard: left is 57, middle 58, right 59. The
// second left press is dropped because 57 is already held, and with no WM_LBUTTONUP its entry
// stays true to the end.
TEST(WindowProc, MouseButtonsAreHeldKeys) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  kit.send(WM_LBUTTONDOWN);
  kit.send(WM_LBUTTONDOWN);
  kit.send(WM_RBUTTONDOWN);
  kit.send(WM_MBUTTONDOWN);
  kit.send(WM_MBUTTONUP);
  kit.send(WM_RBUTTONUP);
  EXPECT_EQ((Lines{"keyDown 57", "keyDown 59", "keyDown 58", "keyUp 58", "keyUp 59"}), app.take());
  EXPECT_TRUE(app.keys[KEY_LBUTTON]);
  EXPECT_FALSE(kit.window().state().captured); // no capture on a press
}

TEST(WindowProc, LeavingReleasesHeldButtonsAndRearmsTracking) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  kit.send(WM_MOUSEMOVE, 0, makeLParam(5, 5));
  kit.send(WM_LBUTTONDOWN);
  kit.send(WM_RBUTTONDOWN);
  // The first move armed the tracking already. Dropping its calls here leaves just the re-arming
  // for the count below.
  kit.desktop.takeCalls();
  app.take();

  // Held buttons are released in the order of their codes. The middle button was never down, so no
  // keyUp 58 appears.
  kit.send(WM_MOUSELEAVE);
  EXPECT_EQ((Lines{"keyUp 57", "keyUp 59"}), app.take());
  kit.send(WM_LBUTTONUP); // already released
  EXPECT_TRUE(app.take().empty());

  // Tracking is armed once per leave, by the next move.
  kit.send(WM_MOUSEMOVE, 0, makeLParam(6, 7));
  kit.send(WM_MOUSEMOVE, 0, makeLParam(8, 9));
  // Taking the calls empties the recorder, so they are kept in a variable: begin() and end() must
  // belong to the same list.
  Lines calls = kit.desktop.takeCalls();
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "trackMouseLeave"));
  EXPECT_EQ((Lines{"mouseMoved 6 7", "mouseMoved 8 9"}), app.take());
}

// The centre of 801 x 601 is rounded down to (400, 300), and that point is subtracted from each
// move: (-3, 900) becomes (-403, 600).
TEST(WindowProc, MovesAreRelativeToTheCentreWhenCaptured) {
  ShellKit kit;
  RecordingApp& app = kit.openAll(801, 601);
  shell().mouseCaptured = true;
  kit.send(WM_MOUSEMOVE, 0, makeLParam(400, 300));
  kit.send(WM_MOUSEMOVE, 0, makeLParam(0, 0));
  kit.send(WM_MOUSEMOVE, 0, makeLParam(-3, 900)); // outside, as signed words
  EXPECT_EQ((Lines{"mouseMoved 0 0", "mouseMoved -400 -300", "mouseMoved -403 600"}), app.take());
}

// A quarter turn swaps the axes and counts one of them from the far edge. Orientation 1 gives (y,
// 800 - x) = (20, 790), orientation 2 gives (800 - x, 600 - y) = (790, 580), and orientation 3
// gives (600 - y, x) = (580, 10).
TEST(WindowProc, MovesAreTurnedIntoTheContextsOrientation) {
  // An 800 x 600 window; the point (10, 20) in each orientation.
  const struct {
    int orientation;
    int x, y;
  } cases[] = {{0, 10, 20}, {1, 20, 790}, {2, 790, 580}, {3, 580, 10}};
  for (const auto& c : cases) {
    // The orientation is fixed when the context is made, so each case builds a new shell; the
    // kit's destructor clears the last one first.
    ShellKit kit;
    kit.openWindow();
    kit.makeContext(c.orientation);
    RecordingApp& app = kit.makeApp();
    kit.send(WM_MOUSEMOVE, 0, makeLParam(10, 20));
    EXPECT_EQ((Lines{"mouseMoved " + std::to_string(c.x) + " " + std::to_string(c.y)}),
              app.take())
        << "orientation " << c.orientation;
  }
}

TEST(WindowProc, ResizeRedrawsAndRetitlesButMinimisingDoesNothing) {
  ShellKit kit;
  // The name must be set after the kit exists, because the kit's constructor resets the
  // configuration.
  appConfig().name = "Game";
  RecordingApp& app = kit.openAll();
  shelltest::TestContext& context = static_cast<shelltest::TestContext&>(*shell().context);
  kit.desktop.takeCalls();

  kit.send(WM_SIZE, SIZE_MINIMIZED, makeLParam(0, 0));
  // A single zero side is enough to ignore the message, even when the window is not reported as
  // minimised.
  kit.send(WM_SIZE, SIZE_RESTORED, makeLParam(640, 0));
  EXPECT_TRUE(app.take().empty());
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
  EXPECT_EQ(800, context.getWidth());

  kit.send(WM_SIZE, SIZE_RESTORED, makeLParam(640, 480));
  // The app learns of the new resolution before it has to draw with it. The redraw has flags 1 and
  // a dt of 0, so the game does not move on.
  EXPECT_EQ((Lines{"resolutionChanged", "update 1"}), app.take());
  EXPECT_EQ(0.f, app.dts.back());
  EXPECT_EQ(640, context.getWidth());
  EXPECT_EQ(480, context.getHeight());
  EXPECT_EQ((Lines{"setTitle Game (640x480)"}), kit.desktop.takeCalls());

  // An uncovered window is drawn again the same way.
  kit.send(WM_PAINT);
  EXPECT_EQ((Lines{"update 1"}), app.take());
  EXPECT_EQ(0.f, app.dts.back());
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
}

TEST(WindowProc, MoveGivesTheContextTheMonitorSize) {
  ShellKit kit;
  kit.openAll();
  // The monitor changes after the context was made, so the new size can only come from handling
  // WM_MOVE.
  kit.desktop.setPrimaryMonitor(Rect{0, 0, 1280, 1024});
  kit.send(WM_MOVE, 0, makeLParam(10, 10));
  EXPECT_EQ(1280, shell().context->getScreenWidth());
  EXPECT_EQ(1024, shell().context->getScreenHeight());
}

TEST(WindowProc, FailedShellForwardsNothing) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  // Starting inactive makes the WM_ACTIVATE below a real change, so the app's silence comes from
  // the failed flag and not from a repeated state.
  shell().active = false;
  shell().failed = true;
  kit.desktop.setPrimaryMonitor(Rect{0, 0, 1280, 1024});
  kit.desktop.takeCalls();
  kit.send(WM_SIZE, SIZE_RESTORED, makeLParam(640, 480));
  kit.send(WM_MOVE, 0, makeLParam(10, 10));
  kit.send(WM_PAINT);
  kit.send(WM_ACTIVATE, WA_ACTIVE);
  EXPECT_TRUE(app.take().empty());
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
  EXPECT_EQ(800, shell().context->getWidth());
  EXPECT_EQ(800, shell().context->getScreenWidth()); // as made, not the monitor's
  EXPECT_TRUE(shell().active); // the flag itself follows
}

TEST(WindowProc, ActivationChangesReachTheAppOnce) {
  ShellKit kit;
  // openAll would set the shell active, and then the first WM_ACTIVATE would be no change at all.
  kit.openWindow();
  kit.makeContext();
  RecordingApp& app = kit.makeApp();
  app.keys[KEY_A] = true;
  support::LogCapture log;

  kit.send(WM_ACTIVATE, WA_ACTIVE);
  kit.send(WM_ACTIVATEAPP, 1); // no change
  EXPECT_EQ((Lines{"activate 1", "activateAudio 1"}), app.take());
  // Activation clears the key table, so a key held from before does not stay stuck.
  EXPECT_FALSE(app.keys[KEY_A]);
  // Only the low word decides; the 1 in the high word must not make this look like an activation.
  // Deactivation ends with one redraw, activation has none.
  kit.send(WM_ACTIVATE, makeWParam(WA_INACTIVE, 1));
  EXPECT_EQ((Lines{"activate 0", "activateAudio 0", "update 1"}), app.take());
  EXPECT_EQ((Lines{"framework: Window \"Loading...\" activated\n",
                   "framework: Window \"Loading...\" deactivated\n"}),
            log.lines());
}

// Gaining activation restores the window and confines the cursor to the monitor. Losing it
// minimises the window and frees the cursor, so that the user can reach the other windows.
TEST(WindowProc, FullScreenActivationMinimisesAndConfines) {
  ShellKit kit;
  kit.openWindow(800, 600, true);
  kit.makeContext();
  kit.makeApp();
  kit.desktop.takeCalls();

  kit.send(WM_ACTIVATE, WA_ACTIVE);
  EXPECT_EQ((Lines{"restore", "clipCursor 0 0 1920 1080"}), kit.desktop.takeCalls());
  kit.send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ((Lines{"minimize", "clipCursor null"}), kit.desktop.takeCalls());
}

TEST(WindowProc, QuitComesFromCloseAndAltF4Only) {
  ShellKit kit;
  kit.openAll();
  kit.desktop.takeCalls();
  // Both ways out post quit code 0 and skip the default procedure, which would destroy the window
  // on WM_CLOSE. Other system keys are still passed on to it.
  kit.send(WM_CLOSE);
  kit.send(WM_SYSKEYDOWN, VK_F4);
  EXPECT_EQ((Lines{"postQuitMessage 0", "postQuitMessage 0"}), kit.desktop.takeCalls());
  kit.send(WM_SYSKEYDOWN, 'X');
  EXPECT_EQ((Lines{"defaultProcedure " + std::to_string(WM_SYSKEYDOWN)}), kit.desktop.takeCalls());
  EXPECT_TRUE(kit.window().state().title == "Loading..."); // the window stays
}

TEST(WindowProc, AltEnterTogglesFullScreenAndBack) {
  ShellKit kit;
  kit.openAll();
  // A position unlike the one at creation shows that the toggle brings back the placement saved on
  // entering full screen.
  kit.window().state().placement.normal = Rect{30, 40, 830, 640};
  kit.window().state().client = Rect{30, 40, 830, 640};
  kit.desktop.takeCalls();

  kit.send(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_TRUE(shell().fullscreen);
  EXPECT_EQ((Lines{"setFullscreen 1", "clipCursor 0 0 1920 1080"}), kit.desktop.takeCalls());
  kit.send(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_FALSE(shell().fullscreen);
  // The window leaves full screen before its old placement is set, and the cursor is freed last.
  EXPECT_EQ((Lines{"setFullscreen 0", "setPlacement normal 30 40 830 640", "clipCursor null"}),
            kit.desktop.takeCalls());
}

TEST(WindowProc, FullScreenWindowLeavesToThePlacementMadeAtCreation) {
  ShellKit kit;
  // No toggle came before that could have saved a placement, so the one to return to, 0 0 1024
  // 768, has to be stored at creation.
  kit.openWindow(1024, 768, true);
  kit.desktop.takeCalls();
  setFullscreen(shell().window, true); // already: nothing
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
  setFullscreen(shell().window, false);
  EXPECT_EQ((Lines{"setFullscreen 0", "setPlacement normal 0 0 1024 768", "clipCursor null"}),
            kit.desktop.takeCalls());
  setFullscreen(shell().window, false); // already: nothing
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
}

TEST(WindowProc, FullScreenNeedsPlacementAndMonitor) {
  ShellKit kit;
  kit.openAll();
  kit.window().state().placementFails = true;
  kit.desktop.takeCalls();
  setFullscreen(shell().window, true);
  // Placement works again here, so that only the missing monitor can stop the second try. Both
  // failures come before any change to the window or the flag.
  kit.window().state().placementFails = false;
  kit.desktop.setHasMonitor(false);
  setFullscreen(shell().window, true);
  EXPECT_FALSE(shell().fullscreen);
  EXPECT_TRUE(kit.desktop.takeCalls().empty());
}

TEST(WindowProc, HiddenCursorOnlyOverTheActiveClientArea) {
  ShellKit kit;
  kit.openAll();
  // The low word of lParam is the hit-test code and the high word the mouse message; only HTCLIENT
  // counts as the client area.
  const intptr_t client = makeLParam(HTCLIENT, WM_MOUSEMOVE);
  const intptr_t border = makeLParam(2, WM_MOUSEMOVE);
  const std::string byDefault = "defaultProcedure " + std::to_string(WM_SETCURSOR);
  kit.desktop.takeCalls();

  EXPECT_EQ(0, kit.send(WM_SETCURSOR, 0, client)); // showCursor is on
  appConfig().showCursor = false;
  // Returning 1 marks the message as handled, so the default procedure does not set a cursor
  // again.
  EXPECT_EQ(1, kit.send(WM_SETCURSOR, 0, client));
  EXPECT_EQ(0, kit.send(WM_SETCURSOR, 0, border));
  shell().active = false;
  EXPECT_EQ(0, kit.send(WM_SETCURSOR, 0, client));
  EXPECT_EQ((Lines{byDefault, "setCursorVisible 0", byDefault, byDefault}), kit.desktop.takeCalls());
}

// With no app, input has nowhere to go and must be dropped without harm, while the active flag and
// the context's size still follow the messages.
TEST(WindowProc, MessagesBeforeTheAppOnlySetFlags) {
  ShellKit kit;
  kit.openWindow();
  kit.makeContext();
  kit.send(WM_ACTIVATE, WA_ACTIVE);
  kit.send(WM_SIZE, SIZE_RESTORED, makeLParam(320, 200));
  kit.send(WM_KEYDOWN, 'A');
  kit.send(WM_MOUSEMOVE, 0, makeLParam(1, 1));
  kit.send(WM_MOUSEWHEEL, makeWParam(0, 120));
  kit.send(WM_MOUSELEAVE);
  EXPECT_TRUE(shell().active);
  EXPECT_EQ(320, shell().context->getWidth());
}

TEST(OSWin32, TalksToTheShellAndTheApp) {
  ShellKit kit;
  RecordingApp& app = kit.openAll();
  OSWin32 os;
  kit.desktop.takeCalls();

  EXPECT_TRUE(os.getBasePath().empty());
  os.setWindowSize(1024, 768);
  EXPECT_EQ((Lines{"setClientSize 1024 768"}), kit.desktop.takeCalls());

  os.setOrientation(2);
  EXPECT_EQ(2, shell().context->getOrientation());
  EXPECT_EQ((Lines{"orientationChanged", "resolutionChanged"}), app.take());

  // Both calls give the app the same lines as the window messages do, with the redraw on
  // deactivation included.
  os.deactivate();
  EXPECT_FALSE(shell().active);
  os.activate();
  EXPECT_TRUE(shell().active);
  EXPECT_EQ((Lines{"activate 0", "activateAudio 0", "update 1", "activate 1", "activateAudio 1"}),
            app.take());

  os.captureMouse(true);
  EXPECT_TRUE(shell().mouseCaptured);
  os.setFullscreen(true);
  EXPECT_TRUE(os.isFullscreen());
  EXPECT_TRUE(kit.window().state().fullscreen);

  // Without a context the call returns before it tells the app anything.
  shell().context.reset();
  os.setOrientation(1); // no context: nothing
  EXPECT_TRUE(app.take().empty());
}

} // namespace
