/*
 * Puts an Xlib error handler in front of the existing one; it swallows one kind of error and
 * passes the rest on.
 */
#include "SdlX11Errors.h"

#include "platform/DebugOutput.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

XErrorHandler s_previous = nullptr;
std::atomic<bool> s_dropLogged{false};

int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    // exchange returns the old value, so a single thread logs.
    if (!s_dropLogged.exchange(true))
      debugOutput("platform: X: an event sent to a window that was gone is dropped "
                  "(BadWindow from X_SendEvent); later ones are dropped unlogged\n");
    return 0;
  }
  return s_previous ? s_previous(display, error) : 0;
}

} // namespace

void dropEventsSentToGoneWindows() {
  static std::once_flag once;
  // Installed twice, s_previous would become onXError and call itself without end.
  std::call_once(once, [] { s_previous = XSetErrorHandler(&onXError); });
}

#else

void dropEventsSentToGoneWindows() {}

#endif

} // namespace platform
