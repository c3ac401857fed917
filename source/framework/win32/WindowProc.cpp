/*
 * Turns window messages into application callbacks and shell state. windowProc picks the handler;
 * keys and mouse buttons meet in setKeyState, which keeps App::keys and reports changes only. The
 * active flag set here decides whether the main loop runs frames or waits for messages. Once the
 * shell is marked failed, moves, sizes, activation and redraws no longer reach the context or the
 * application.
 */
#include "framework/win32/WindowProc.h"

#include "framework/App.h"
#include "framework/AppConfig.h"
#include "framework/KeyCode.h"
#include "framework/win32/Shell.h"
#include "gr/Context.h"
#include "lang/Debug.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowSystem.h"

#include <cstring>
#include <string>

namespace framework {

using namespace platform;

namespace {

// Platforms whose contexts turn the screen: the window's pixels are mapped
// into the context's logical frame.
bool rotatesInput(const gr::Context& context) {
  switch (context.getPlatform()) {
  case gr::Context::PLATFORM_OPENGL_ES11:
  case gr::Context::PLATFORM_OPENGL_ES20:
  case gr::Context::PLATFORM_OPENGL20:
  case gr::Context::PLATFORM_OPENGL1:
    return true;
  default:
    return false;
  }
}

void onMove() {
  Shell& s = shell();
  if (!s.context || s.failed || !s.window)
    return;
  Rect monitor;
  if (s.window->getMonitorRect(&monitor))
    s.context->setScreenSize(monitor.width(), monitor.height());
}

void onSize(int width, int height) {
  Shell& s = shell();
  // A minimized window reports 0 by 0; the context then keeps its last size.
  if (!s.context || s.failed || width <= 0 || height <= 0)
    return;
  s.context->resize(width, height);
  if (App* app = App::getInstance())
    app->resolutionChanged();
  redrawWindow();
  updateWindowTitle(width, height);
}

void onActivate(Window* window, bool active) {
  Shell& s = shell();
  // WM_ACTIVATE and WM_ACTIVATEAPP both lead here, so one switch may be reported twice; the second
  // is dropped.
  if (active == s.active)
    return;
  s.active = active;
  char title[256];
  std::memset(title, 0, sizeof title);
  std::string text = window->getTitle();
  std::strncpy(title, text.c_str(), sizeof title - 1);
  debugPrint("framework: Window \"%s\" %s\n", title, active ? "activated" : "deactivated");
  if (s.failed)
    return;
  if (s.fullscreen) {
    if (active) {
      window->restore();
      window->clipCursor(&s.fullscreenClip);
    } else {
      window->minimize();
      window->clipCursor(nullptr);
    }
  }
  if (App* app = App::getInstance()) {
    app->activate(active);
    app->activateAudio(active);
  }
  // The loop runs no frames while inactive: this one shows the paused game.
  if (!active)
    redrawWindow();
}

// Receives keys pressed with Alt: Alt+Enter toggles full screen and Alt+F4 quits.
void onSysKeyDown(Window* window, const Message& m) {
  if (m.wParam == VK_RETURN)
    setFullscreen(window, !shell().fullscreen);
  else if (m.wParam == VK_F4)
    windowSystem().postQuitMessage(0);
  else
    window->defaultProcedure(m);
}

// A mouse button, held like a key.
void onButton(int code, bool down) {
  setKeyState(down, App::getInstance(), code);
}

void onMouseLeave() {
  if (App* app = App::getInstance()) {
    // A button released outside the window may send no message here, so held ones are let go now;
    // setKeyState skips the rest.
    for (int code : {KEY_LBUTTON, KEY_MBUTTON, KEY_RBUTTON})
      setKeyState(false, app, code);
  }
  // A leave notice comes once per request; the flag makes the next onMouseMove ask again.
  shell().trackLeave = true;
}

} // namespace

void redrawWindow() {
  Shell& s = shell();
  App* app = App::getInstance();
  if (app && s.context && !s.failed)
    app->update(0.f, s.context, 1);
}

int translateKey(int virtualKey) {
  // The main row's digits share codes with the numeric pad: '7' gives KEY_0 + 7, and VK_NUMPAD7
  // finds its code in the table.
  if (virtualKey >= '0' && virtualKey <= '9')
    return KEY_0 + (virtualKey - '0');
  if (virtualKey == 0)
    return KEY_NONE;
  for (int code = 0; code < KEY_COUNT; ++code) {
    if (keyVirtualKey(code) == virtualKey)
      return code;
  }
  return KEY_NONE;
}

void setKeyState(bool down, App* app, int code) {
  if (!app || code < 0 || code >= KEY_COUNT)
    return;
  // Windows repeats WM_KEYDOWN while a key is held; the stored state lets only the first through
  // as keyDown. The callbacks run before the state is stored, so they still see the old value.
  if (down && !app->keys[code])
    app->keyDown(code);
  else if (!down && app->keys[code])
    app->keyUp(code);
  app->keys[code] = down;
}

void onMouseMove(int x, int y, Window* window, App* app) {
  if (!app || !window)
    return;
  Shell& s = shell();
  if (s.trackLeave) {
    window->trackMouseLeave();
    s.trackLeave = false;
  }
  // updateFrame puts a captured cursor back to the centre, so the distance from there is the
  // movement: in an 800 by 600 client area, (410, 295) becomes (10, -5).
  if (s.mouseCaptured) {
    Rect client = window->getClientRect();
    x -= client.right / 2;
    y -= client.bottom / 2;
  }
  if (s.context && rotatesInput(*s.context))
    gr::Context::rotatePoint(x, y, *s.context);
  app->mouseMoved(x, y);
}

intptr_t windowProc(Window* window, const Message& m) {
  if (!window)
    return 0;
  Shell& s = shell();
  switch (m.message) {
  case WM_MOVE:
    onMove();
    return 0;
  case WM_SIZE:
    onSize(loWord(static_cast<uintptr_t>(m.lParam)), hiWord(static_cast<uintptr_t>(m.lParam)));
    return 0;
  case WM_ACTIVATE:
  case WM_ACTIVATEAPP:
    onActivate(window, loWord(m.wParam) != 0);
    return 0;
  case WM_PAINT:
    redrawWindow();
    return 0;
  case WM_CLOSE:
    // Only ends the loop; the window itself is deleted later, in shutdown().
    windowSystem().postQuitMessage(0);
    return 0;
  case WM_SETCURSOR:
    // Limited to the client area, so that the borders keep their own cursors. The result 1 tells
    // Windows that the cursor has been dealt with.
    if (!appConfig().showCursor && s.active && loWord(static_cast<uintptr_t>(m.lParam)) == HTCLIENT) {
      window->setCursorVisible(false);
      return 1;
    }
    window->defaultProcedure(m);
    return 0;
  case WM_KEYDOWN:
  case WM_KEYUP: {
    int code = translateKey(static_cast<int>(m.wParam));
    if (code != KEY_NONE)
      setKeyState(m.message == WM_KEYDOWN, App::getInstance(), code);
    return 0;
  }
  case WM_SYSKEYDOWN:
    onSysKeyDown(window, m);
    return 0;
  case WM_MOUSEMOVE:
    // Signed, since positions left of or above the client area are negative.
    onMouseMove(signedLoWord(static_cast<uintptr_t>(m.lParam)),
                signedHiWord(static_cast<uintptr_t>(m.lParam)), window, App::getInstance());
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
    onButton(KEY_LBUTTON, m.message == WM_LBUTTONDOWN);
    return 0;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
    onButton(KEY_MBUTTON, m.message == WM_MBUTTONDOWN);
    return 0;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    onButton(KEY_RBUTTON, m.message == WM_RBUTTONDOWN);
    return 0;
  case WM_MOUSEWHEEL:
    if (App* app = App::getInstance())
      app->mouseWheel(signedHiWord(m.wParam) / WHEEL_DELTA);
    return 0;
  case WM_MOUSELEAVE:
    onMouseLeave();
    return 0;
  default:
    window->defaultProcedure(m);
    return 0;
  }
}

} // namespace framework
