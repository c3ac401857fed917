#ifndef FRAMEWORK_APPCONFIG_H
#define FRAMEWORK_APPCONFIG_H

#include "lang/String.h"

namespace framework {

// The window and frame configuration: filled by the game's configuration
// reader before the window exists, read by the shell.
struct AppConfig {
  lang::String name;     // window title prefix
  int width;             // client size in pixels
  int height;
  bool fullscreen;       // start in full screen on the primary monitor
  bool showCursor;       // false hides the cursor over the client area while active
  bool captureMouse;     // relative mouse mode around the client centre
  int iconId;            // window icon resource; 0 or less: none
  int orientation;       // quarter turns 0 to 3
  int framerate;         // frame-rate limit; 0 or less: none
  lang::String publisher; // first folder level of the per-user folder
  lang::String product;   // second folder level

  // The initial values: empty names, 0 x 0, full screen, cursor shown, mouse
  // not captured, no icon, orientation 0, 60 frames per second.
  AppConfig();
};

// The shell's one configuration record, with the initial values at start.
AppConfig& appConfig();

// Copies every field of record into the shell's record and returns it.
AppConfig& setConfig(const AppConfig& record);

} // namespace framework

#endif
