#ifndef PLATFORM_WINDOWSYSTEM_H
#define PLATFORM_WINDOWSYSTEM_H

#include "platform/Messages.h"
#include "platform/Window.h"

#include <string>

namespace platform {

// The desktop: makes windows and delivers their messages, in the order they
// happened, through one queue for the whole thread. Main thread only.
class WindowSystem {
public:
  virtual ~WindowSystem() {}

  // A new window, null when none can be made (windowFailure says why).
  virtual Window* createWindow(const WindowParams& params) = 0;
  // Why the last createWindow gave null, in the window system's own words
  // ("no display could be opened (x11 not available)"); empty when it did not
  // say, or after a window was made.
  virtual std::string windowFailure() const = 0;

  // Takes the next message without waiting; false when none is waiting.
  virtual bool peekMessage(Message* m) = 0;
  // Takes the next message, waiting for one: 1 for a message, 0 for
  // WM_QUIT (also stored in m), -1 when waiting failed.
  virtual int waitMessage(Message* m) = 0;
  // Queues WM_QUIT with wParam code. It is delivered after the messages
  // already taken from the desktop and before any newer input.
  virtual void postQuitMessage(int code) = 0;

  // The desktop rectangle of the primary monitor; false when there is none.
  virtual bool getPrimaryMonitorRect(Rect* r) = 0;

  // Ends the connection to the desktop once no window is left, and with it
  // the threads that the display's drivers keep (the OpenGL driver's shader
  // cache), so that none still runs while the process exits. It is for the
  // end: a createWindow after it tries to connect again, which SDL's X11
  // driver then refuses now and then ("x11 not available").
  virtual void close() {}
};

// The window system in use: the one installed by setWindowSystem, else the
// SDL desktop.
WindowSystem& windowSystem();

// Installs system (null restores the SDL desktop) and returns the one it
// replaces (null for the SDL desktop).
WindowSystem* setWindowSystem(WindowSystem* system);

} // namespace platform

#endif
