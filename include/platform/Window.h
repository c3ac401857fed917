#ifndef PLATFORM_WINDOW_H
#define PLATFORM_WINDOW_H

#include "platform/Messages.h"

#include <string>

namespace platform {

class GLSurface;

// A rectangle of pixels: left and top inside, right and bottom outside.
struct Rect {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct Point {
  int x, y;
};

enum class ShowState { Normal, Minimized, Maximized };

// Where a window goes when it is not full screen: its show state and its
// client area in screen coordinates. All window geometry of this layer is
// client geometry; the frame the desktop draws around it is not counted.
struct Placement {
  ShowState show;
  Rect normal;
};

struct WindowParams {
  const char* title = "";
  int width = 640;  // client size; full screen ignores it
  int height = 480;
  int left = 0;     // client position on the desktop, windowed only
  int top = 0;
  bool fullscreen = false; // borderless, over the primary monitor
  bool arrowCursor = true; // the cursor shown over the client area; false: none
};

// The main window: a top-level window with an OpenGL-capable pixel format,
// chosen when it is made. Deleting it destroys it (delete its GLSurface first).
// Main thread only. Calls on a window in full screen that change its size or
// position end full screen first and leave it borderless.
class Window {
public:
  virtual ~Window() {}

  virtual void setTitle(const char* title) = 0;
  virtual std::string getTitle() const = 0;

  // (0, 0, client width, client height); a minimised window reports 0 x 0.
  virtual Rect getClientRect() const = 0;
  virtual Point clientToScreen(Point p) const = 0;
  virtual Point screenToClient(Point p) const = 0;

  // New client size, the client area's top-left corner kept.
  virtual void setClientSize(int width, int height) = 0;
  // Moves the client area to the screen rectangle r.
  virtual void move(const Rect& r) = 0;

  virtual void minimize() = 0;
  // Back from minimised (or maximised) to the normal placement.
  virtual void restore() = 0;

  // Full screen: borderless, covering the monitor the window is on. Off: the
  // frame is back and the window keeps its current position until a
  // setPlacement.
  virtual void setFullscreen(bool on) = 0;
  virtual bool isFullscreen() const = 0;

  // The placement to return to; false when it cannot be read.
  virtual bool getPlacement(Placement* placement) const = 0;
  virtual void setPlacement(const Placement& placement) = 0;

  // The desktop rectangle of the monitor nearest to the window; false when
  // there is none.
  virtual bool getMonitorRect(Rect* r) const = 0;

  // Hides the cursor over the client area, or shows the window's own cursor
  // (the arrow, or none for a window made without one).
  virtual void setCursorVisible(bool visible) = 0;
  // Keeps the cursor inside the screen rectangle r; null frees it.
  virtual void clipCursor(const Rect* r) = 0;
  // Mouse capture: while on, mouse messages keep coming with the pointer
  // outside the client area.
  virtual void setCapture(bool on) = 0;
  // The cursor position in client coordinates; false when unknown.
  virtual bool getCursorPos(Point* p) const = 0;
  // Puts the cursor at a client position (a mouse move follows).
  virtual void setCursorPos(Point p) = 0;

  // Requests one WM_MOUSELEAVE for the next time the pointer leaves the
  // client area; the request ends with that message.
  virtual void trackMouseLeave() = 0;

  // What the system does with a message the window procedure does not
  // handle: WM_SETCURSOR shows the window's own cursor; nothing else has an
  // effect (closing, quitting and full screen are the procedure's business).
  virtual void defaultProcedure(const Message& m) = 0;

  // A new OpenGL context on the window, null when none can be made.
  virtual GLSurface* createGLSurface() = 0;
};

} // namespace platform

#endif
