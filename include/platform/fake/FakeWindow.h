#ifndef PLATFORM_FAKE_FAKEWINDOW_H
#define PLATFORM_FAKE_FAKEWINDOW_H

#include "platform/GLSurface.h"
#include "platform/Window.h"

namespace platform {

class FakeWindowSystem;

// A window of the fake desktop: plain state that each call changes as the
// real window would, every call recorded with the desktop. Moving the cursor
// to a new place queues the WM_MOUSEMOVE a real desktop would send; nothing
// else queues messages.
class FakeWindow : public Window {
public:
  struct State {
    std::string title;
    Rect client;          // the client area on the desktop
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool arrowCursor = true;
    bool cursorVisible = true;
    bool clipped = false;
    Rect clip{0, 0, 0, 0};
    bool captured = false;
    bool leaveTracked = false;
    Point cursor{0, 0};   // on the desktop
    Placement placement{ShowState::Normal, {0, 0, 0, 0}};
    bool placementFails = false; // getPlacement fails
  };

  FakeWindow(FakeWindowSystem* system, const WindowParams& params, const Rect& client);
  ~FakeWindow() override;

  State& state() { return state_; }

  void setTitle(const char* title) override;
  std::string getTitle() const override;
  Rect getClientRect() const override;
  Point clientToScreen(Point p) const override;
  Point screenToClient(Point p) const override;
  void setClientSize(int width, int height) override;
  void move(const Rect& r) override;
  void minimize() override;
  void restore() override;
  void setFullscreen(bool on) override;
  bool isFullscreen() const override;
  bool getPlacement(Placement* placement) const override;
  void setPlacement(const Placement& placement) override;
  bool getMonitorRect(Rect* r) const override;
  void setCursorVisible(bool visible) override;
  void clipCursor(const Rect* r) override;
  void setCapture(bool on) override;
  bool getCursorPos(Point* p) const override;
  void setCursorPos(Point p) override;
  void trackMouseLeave() override;
  void defaultProcedure(const Message& m) override;
  GLSurface* createGLSurface() override;

private:
  void record(const std::string& line) const;
  void notePlacement();

  FakeWindowSystem* system_;
  State state_;
};

// A surface of a fake window: records its calls, has no entry points.
class FakeGLSurface : public GLSurface {
public:
  explicit FakeGLSurface(FakeWindowSystem* system) : system_(system) {}
  ~FakeGLSurface() override;

  bool makeCurrent() override;
  void swapBuffers() override;
  bool setSwapInterval(int interval) override;
  void* getProcAddress(const char*) override { return nullptr; }
  int depthBits() const override { return 24; }

private:
  FakeWindowSystem* system_;
};

} // namespace platform

#endif
