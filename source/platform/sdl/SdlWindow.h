#ifndef PLATFORM_SDL_SDLWINDOW_H
#define PLATFORM_SDL_SDLWINDOW_H

#include "platform/sdl/SdlMessages.h"
#include "platform/Window.h"

namespace platform {

// A window of the SDL desktop, made with an OpenGL pixel format.
class SdlWindow : public Window {
public:
  // Null (logged) when SDL cannot make the window in either depth.
  static SdlWindow* create(const WindowParams& params, SdlMessages* messages);
  ~SdlWindow() override;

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
  // The SDL window behind it (a message box's owner).
  SDL_Window* sdlWindow() const { return window_; }

private:
  SdlWindow(SDL_Window* window, bool arrowCursor, SdlMessages* messages);
  bool hasFlag(Uint32 flag) const;
  // Leaves full screen for a change of size or position, borderless.
  void leaveFullscreenBorderless();
  // Remembers the current geometry when the window shows normally.
  void noteNormalPlacement() const;

  SDL_Window* window_;
  bool arrowCursor_;
  SdlMessages* messages_;
  mutable Rect normal_;
};

} // namespace platform

#endif
