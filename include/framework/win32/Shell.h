#ifndef FRAMEWORK_WIN32_SHELL_H
#define FRAMEWORK_WIN32_SHELL_H

#include "gr/Context.h"
#include "hgr/DefaultResourceManager.h"
#include "lang/Ptr.h"
#include "platform/Window.h"

namespace framework {

// The state that the entry, the main loop and the window procedure share.
// Main thread only.
struct Shell {
  platform::Window* window = nullptr;  // the main window, owned
  lang::Ptr<gr::Context> context;      // the rendering context on it
  lang::Ptr<hgr::DefaultResourceManager> resourceManager;
  bool active = false;        // the application is active
  bool failed = false;        // an exception reached the entry; stays set
  bool shutDown = false;      // shutdown has run
  bool fullscreen = false;    // the window covers a monitor
  bool mouseCaptured = false; // relative mouse mode around the client centre
  bool trackLeave = true;     // re-arm mouse-leave tracking on the next move
  // Where the window goes when it leaves full screen.
  platform::Placement savedPlacement{platform::ShowState::Normal, {0, 0, 0, 0}};
  // The monitor that the cursor is kept on in full screen while active.
  platform::Rect fullscreenClip{0, 0, 0, 0};
};

// The one shell record (assign Shell() to start over).
Shell& shell();

} // namespace framework

#endif
