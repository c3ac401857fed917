#ifndef FRAMEWORK_WIN32_WINMAIN_H
#define FRAMEWORK_WIN32_WINMAIN_H

#include <cstdint>
#include <string>

namespace gr {
class Context;
}
namespace platform {
class Window;
}

namespace framework {

class App;
class OSInterface;
struct AppConfig;

// What the entry runs: the game's configuration reader, its application and
// the rendering context.
struct Program {
  // Fills config (which holds the entry's defaults) before the window
  // exists; may throw. Null: the defaults stay.
  void (*readConfig)(OSInterface* os, AppConfig& config);
  // The application on os and context; its constructor makes it the current
  // application. May throw.
  App* (*createApp)(OSInterface* os, gr::Context* context);
  // The rendering context on the main window with the configured
  // orientation. Null: the OpenGL 1 context.
  gr::Context* (*createContext)(platform::Window& window, int orientation);
};

// The exit code after an error box: a run that ended on an error does not
// report success to whoever started it.
enum { FAILURE_EXIT_CODE = 1 };

// Start-up, main loop and shut-down with the command line argv[0 .. argc).
// The exit code: the quit message's code after a normal end,
// FAILURE_EXIT_CODE after an error box, 1 when the main window cannot be
// made. SIGINT and SIGTERM quit once the window exists (a script that runs
// then is interrupted, and the exception that ends the run is logged, not
// shown); the code is then 0.
int runMain(const Program& program, int argc, char** argv);

// The terminal's line for a run ended by a stop signal (SIGINT, SIGTERM;
// another number is named "signal N"), with where the script was when the
// error that ended it begins with a script's place ("[string \"name\"]:line:"
// or "name:line:"): "framework: stopped by SIGINT (Ctrl+C) in name, line
// 12\n", "framework: stopped by SIGTERM\n" without one. The error's own
// text goes to the diagnostic stream only.
std::string stopNotice(int signal, const char* error);

// Delivers messages and runs frames until the quit message, whose code it
// returns. While the window is active every waiting message is handled
// before the next frame and the configured frame rate is kept; while it is
// inactive it waits for messages and runs no frames.
int runMainLoop();

// One frame of dt seconds (clamped to 0 .. 0.1): keeps the cursor at the
// client centre in relative mouse mode, advances the context's clock, updates
// the application and posts the quit message when it asks to quit.
void updateFrame(float dt);

// Takes everything down in order: cursor clip, resource manager,
// configuration, application, per-user folder, scene kit holder, context,
// engine globals, window, the window system's connection to the desktop.
// Does nothing the second time.
void shutdown();

// The clock and the sleep of the main loop; tests put their own in place.
struct FrameClock {
  int64_t (*now)();           // microseconds
  void (*sleep)(int millis);
};

// Installs clock (null members: the real ones) and returns the one it replaces.
FrameClock setFrameClock(const FrameClock& clock);

} // namespace framework

#endif
