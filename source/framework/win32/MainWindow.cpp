/*
 * Creates the main window, writes its title and moves it in and out of full screen. The shared
 * Shell carries the state between calls: savedPlacement is where the window returns to, and
 * fullscreenClip is the area that confines the cursor. A request for the mode already in force
 * changes nothing.
 */
#include "framework/AppConfig.h"
#include "framework/win32/Shell.h"
#include "framework/win32/WindowProc.h"
#include "platform/WindowSystem.h"

#include <cstdio>

namespace framework {

using platform::Placement;
using platform::Rect;
using platform::ShowState;

platform::Window* createMainWindow(int iconId, int width, int height, bool fullscreen) {
  Shell& s = shell();
  platform::WindowParams params;
  params.title = "Loading...";
  params.width = width;
  params.height = height;
  params.left = 0;
  params.top = 0;
  params.fullscreen = fullscreen;
  params.arrowCursor = !s.mouseCaptured;

  // Leaving full screen returns to the configured size at the origin.
  s.savedPlacement = Placement{ShowState::Normal, Rect{0, 0, width, height}};
  if (fullscreen)
    platform::windowSystem().getPrimaryMonitorRect(&s.fullscreenClip);

  return platform::windowSystem().createWindow(params);
}

void updateWindowTitle(int width, int height) {
  Shell& s = shell();
  if (!s.window)
    return;
  char title[256];
  std::snprintf(title, sizeof title, "%s (%dx%d)", appConfig().name.c_str(), width, height);
  s.window->setTitle(title);
}

void setFullscreen(platform::Window* window, bool on) {
  Shell& s = shell();
  if (!window)
    return;
  if (s.fullscreen && !on) {
    window->setFullscreen(false);
    // The placement describes the windowed form, so it is applied after full screen has ended.
    window->setPlacement(s.savedPlacement);
    s.fullscreen = false;
    window->clipCursor(nullptr);
  } else if (!s.fullscreen && on && !window->isFullscreen()) {
    Placement placement;
    Rect monitor;
    // Both are read before anything changes: a failure leaves window and shell windowed, and the
    // placement is still the windowed one.
    if (!window->getPlacement(&placement) || !window->getMonitorRect(&monitor))
      return;
    s.savedPlacement = placement;
    window->setFullscreen(true);
    s.fullscreenClip = monitor;
    s.fullscreen = true;
    window->clipCursor(&s.fullscreenClip);
  }
}

} // namespace framework
