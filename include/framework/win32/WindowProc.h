#ifndef FRAMEWORK_WIN32_WINDOWPROC_H
#define FRAMEWORK_WIN32_WINDOWPROC_H

#include "platform/Messages.h"

#include <cstdint>

namespace platform {
class Window;
}

namespace framework {

class App;

// The main window: client size width x height at the desktop's origin, or
// the primary monitor in full screen (which becomes the shell's full-screen
// clip rectangle), titled "Loading...", with the arrow cursor unless the
// mouse is captured. Prepares the placement that leaving full screen returns
// to. iconId is accepted for the record; windows here carry no icon. Null
// when the window cannot be made.
platform::Window* createMainWindow(int iconId, int width, int height, bool fullscreen);

// Handles one message of the main window; 0 for a handled message.
intptr_t windowProc(platform::Window* window, const platform::Message& m);

// Draws one frame of dt 0 now, outside the loop's frames (flags 1): after a
// resize, an exposure or a deactivation, so the window never shows a stale
// or half-covered image while no frames run. Nothing without an application
// or a context, or once the shell has failed.
void redrawWindow();

// The key code of a Windows virtual key, 0 when it has none. The digit row
// and the keypad give the same codes.
int translateKey(int virtualKey);

// Sets or clears a held key, calling the application's keyDown or keyUp
// only when the state changes. Without app, nothing.
void setKeyState(bool down, App* app, int code);

// Reports a mouse move in client pixels to app, relative to the client
// centre in relative mouse mode and turned into the context's orientation.
void onMouseMove(int x, int y, platform::Window* window, App* app);

// Switches window between windowed and full screen; asking for the state
// already set changes nothing.
void setFullscreen(platform::Window* window, bool on);

// Titles the main window "<configured name> (<width>x<height>)".
void updateWindowTitle(int width, int height);

} // namespace framework

#endif
