/*
 * Asks the X server itself whether a window manager has announced its presence, and places a
 * window by plain Xlib requests. Both functions get the display from SDL first and do nothing on
 * another video driver; a build without X11 gets stubs.
 */
#include "SdlBareX11.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo* info) {
  // SDL fills the structure only when the caller has put its own SDL version there.
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

} // namespace

bool onBareX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, &info))
    return false;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                              XA_WINDOW, &type, &format, &items, &after, &data);
  if (data)
    XFree(data);
  // A missing property still gives Success, with no items; a failed query counts as a managed
  // display.
  return rc == Success && items == 0;
}

void coverBounds(SDL_Window* window, const SDL_Rect& bounds) {
  SDL_SysWMinfo info;
  if (!x11Info(window, &info) || bounds.w < 1 || bounds.h < 1)
    return;
  Display* display = info.info.x11.display;
  XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y,
                    static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
  XRaiseWindow(display, info.info.x11.window);
  // Xlib buffers requests, so without this the move could wait for a later call.
  XFlush(display);
}

#else

bool onBareX11(SDL_Window*) { return false; }

void coverBounds(SDL_Window*, const SDL_Rect&) {}

#endif

} // namespace platform
