#ifndef PLATFORM_SDLBAREX11_H
#define PLATFORM_SDLBAREX11_H

#include <SDL.h>

namespace platform {

// Full screen on an X server without a window manager. SDL asks the window
// manager to make a window full screen and reports the monitor's size at
// once; with no window manager nobody acts on it, and the window keeps its
// old size under a picture laid out for the monitor. These two cover for it.

// Whether the window is on an X display where no window manager runs (no
// _NET_SUPPORTING_WM_CHECK on the root window). False on other systems.
bool onBareX11(SDL_Window* window);

// Moves and sizes the window's X window over the bounds given, above the
// others, as a window manager would for full screen.
void coverBounds(SDL_Window* window, const SDL_Rect& bounds);

} // namespace platform

#endif
