/*
 * Wraps an SDL window that can carry an OpenGL context. Creation tries two depth sizes and tells
 * the message translator the client size it got. The rest maps window calls to SDL's, with normal_
 * keeping the last geometry the window had while neither full screen, minimised nor maximised.
 * Moves and resizes leave full screen first and record that geometry afterwards, while minimising
 * and going full screen record it beforehand, so getPlacement can report where the window returns
 * to.
 */
#include "SdlWindow.h"

#include "SdlBareX11.h"
#include "SdlGLSurface.h"
#include "../Utf8Text.h"
#include "platform/DebugOutput.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

void logSdlError(const char* what) {
  char line[512];
  std::snprintf(line, sizeof line, "platform: %s: %s\n", what, SDL_GetError());
  debugNotice(line);
}

// Double-buffered RGBA with 8 bits per colour and the given depth bits.
void requestPixelFormat(int depth) {
  // Drops what an earlier request left behind, so that the second depth is tried from SDL's
  // defaults too.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
}

// SDL takes titles as UTF-8; other bytes are escaped (a title that is not
// UTF-8 costs the X11 back end memory that it never frees).
std::string utf8Title(const char* title) {
  return title ? escapeNonUtf8(title, std::strlen(title)) : std::string();
}

// SDL reports the monitor's size for a full-screen window; where no window
// manager makes the window that size, it is made so here.
void coverMonitorWithoutWindowManager(SDL_Window* window) {
  SDL_Rect bounds;
  if (onBareX11(window) && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0)
    coverBounds(window, bounds);
}

} // namespace

SdlWindow* SdlWindow::create(const WindowParams& params, SdlMessages* messages) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  int x = params.left, y = params.top, w = params.width, h = params.height;
  if (params.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    // Full screen ignores the requested position and lets SDL place the window on display 0.
    x = y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(0));
  }
  if (w < 1)
    w = 1;
  if (h < 1)
    h = 1;
  // X11 fixes the pixel format with the window: 32 depth bits where the
  // display has them, else 24.
  SDL_Window* window = nullptr;
  for (int depth : {32, 24}) {
    requestPixelFormat(depth);
    window = SDL_CreateWindow(utf8Title(params.title).c_str(), x, y, w, h, flags);
    if (window)
      break;
  }
  // The window system reports SDL's reason.
  if (!window)
    return nullptr;
  SdlWindow* result = new SdlWindow(window, params.arrowCursor, messages);
  // SDL may grant another size than asked, so the messages and normal_ take the real one.
  SDL_GetWindowSize(window, &w, &h);
  messages->setClientSize(w, h);
  if (!params.fullscreen)
    result->normal_ = Rect{params.left, params.top, params.left + w, params.top + h};
  if (!params.arrowCursor)
    SDL_ShowCursor(SDL_DISABLE);
  return result;
}

SdlWindow::SdlWindow(SDL_Window* window, bool arrowCursor, SdlMessages* messages)
    : window_(window), arrowCursor_(arrowCursor), messages_(messages), normal_{0, 0, 0, 0} {}

SdlWindow::~SdlWindow() {
  // Confinement and grab are lifted while the window still exists. The cursor's visibility is
  // SDL's own state, not the window's, so it is turned back on afterwards.
  SDL_SetWindowMouseRect(window_, nullptr);
  SDL_SetWindowGrab(window_, SDL_FALSE);
  SDL_DestroyWindow(window_);
  SDL_ShowCursor(SDL_ENABLE);
}

bool SdlWindow::hasFlag(Uint32 flag) const { return (SDL_GetWindowFlags(window_) & flag) != 0; }

void SdlWindow::setTitle(const char* title) { SDL_SetWindowTitle(window_, utf8Title(title).c_str()); }

std::string SdlWindow::getTitle() const { return SDL_GetWindowTitle(window_); }

Rect SdlWindow::getClientRect() const {
  // A minimised window has no visible client area and reports an empty rectangle.
  if (hasFlag(SDL_WINDOW_MINIMIZED))
    return Rect{0, 0, 0, 0};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Rect{0, 0, w, h};
}

Point SdlWindow::clientToScreen(Point p) const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  return Point{p.x + x, p.y + y};
}

Point SdlWindow::screenToClient(Point p) const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  return Point{p.x - x, p.y - y};
}

void SdlWindow::leaveFullscreenBorderless() {
  if (!isFullscreen())
    return;
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_FALSE);
}

void SdlWindow::noteNormalPlacement() const {
  // In these states SDL's geometry is not the one to return to, so normal_ keeps its last value.
  // It is mutable so that getPlacement, which is const, can refresh it.
  if (hasFlag(SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
    return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  normal_ = Rect{x, y, x + w, y + h};
}

void SdlWindow::setClientSize(int width, int height) {
  leaveFullscreenBorderless();
  // SDL takes only positive sizes: 0 or less becomes 1.
  SDL_SetWindowSize(window_, width < 1 ? 1 : width, height < 1 ? 1 : height);
  noteNormalPlacement();
}

void SdlWindow::move(const Rect& r) {
  leaveFullscreenBorderless();
  SDL_SetWindowPosition(window_, r.left, r.top);
  SDL_SetWindowSize(window_, r.width() < 1 ? 1 : r.width(), r.height() < 1 ? 1 : r.height());
  noteNormalPlacement();
}

void SdlWindow::minimize() {
  // Before minimising: afterwards the minimised flag would make this return early.
  noteNormalPlacement();
  SDL_MinimizeWindow(window_);
}

void SdlWindow::restore() { SDL_RestoreWindow(window_); }

void SdlWindow::setFullscreen(bool on) {
  if (on) {
    // Taken while the window may still show normally; once full screen, it would record nothing.
    noteNormalPlacement();
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    coverMonitorWithoutWindowManager(window_);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
  }
}

bool SdlWindow::isFullscreen() const { return hasFlag(SDL_WINDOW_FULLSCREEN); }

bool SdlWindow::getPlacement(Placement* placement) const {
  noteNormalPlacement();
  Uint32 flags = SDL_GetWindowFlags(window_);
  // Minimised is tested first, so a window carrying both flags counts as minimised.
  placement->show = (flags & SDL_WINDOW_MINIMIZED)   ? ShowState::Minimized
                    : (flags & SDL_WINDOW_MAXIMIZED) ? ShowState::Maximized
                                                     : ShowState::Normal;
  placement->normal = normal_;
  return true;
}

void SdlWindow::setPlacement(const Placement& placement) {
  // Full screen, minimised and maximised states are left first, so that the position and size
  // below apply to the normal window.
  if (isFullscreen()) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
  }
  if (hasFlag(SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
    SDL_RestoreWindow(window_);
  const Rect& r = placement.normal;
  SDL_SetWindowPosition(window_, r.left, r.top);
  SDL_SetWindowSize(window_, r.width() < 1 ? 1 : r.width(), r.height() < 1 ? 1 : r.height());
  // Stored as given and before the window is minimised or maximised, states in which
  // noteNormalPlacement leaves it alone.
  normal_ = r;
  if (placement.show == ShowState::Minimized)
    SDL_MinimizeWindow(window_);
  else if (placement.show == ShowState::Maximized)
    SDL_MaximizeWindow(window_);
}

bool SdlWindow::getMonitorRect(Rect* r) const {
  int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
    return false;
  *r = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  return true;
}

void SdlWindow::setCursorVisible(bool visible) {
  // A window made without the arrow cursor keeps it hidden even when asked to show it.
  SDL_ShowCursor(visible && arrowCursor_ ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::clipCursor(const Rect* r) {
  if (!r) {
    SDL_SetWindowMouseRect(window_, nullptr);
    SDL_SetWindowGrab(window_, SDL_FALSE);
    return;
  }
  // SDL confines to a rectangle of the client area.
  Point origin = clientToScreen(Point{0, 0});
  // With the client area at (100, 50), a screen rectangle starting at (150, 80) starts at (50, 30)
  // here.
  SDL_Rect area{r->left - origin.x, r->top - origin.y, r->width(), r->height()};
  // An empty rectangle is ignored, and any earlier confinement stays.
  if (area.w < 1 || area.h < 1)
    return;
  SDL_SetWindowMouseRect(window_, &area);
}

void SdlWindow::setCapture(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

bool SdlWindow::getCursorPos(Point* p) const {
  int x = 0, y = 0;
  // The desktop-wide position also covers a pointer outside the window, where the client
  // coordinates can be negative.
  SDL_GetGlobalMouseState(&x, &y);
  *p = screenToClient(Point{x, y});
  return true;
}

void SdlWindow::setCursorPos(Point p) { SDL_WarpMouseInWindow(window_, p.x, p.y); }

void SdlWindow::trackMouseLeave() { messages_->trackMouseLeave(); }

void SdlWindow::defaultProcedure(const Message& m) {
  // The low word of lParam is the hit-test code; outside the client area the cursor is left as it
  // is.
  if (m.message == WM_SETCURSOR && loWord(static_cast<uintptr_t>(m.lParam)) == HTCLIENT)
    SDL_ShowCursor(arrowCursor_ ? SDL_ENABLE : SDL_DISABLE);
}

GLSurface* SdlWindow::createGLSurface() {
  SDL_GLContext context = SDL_GL_CreateContext(window_);
  if (!context) {
    logSdlError("cannot create an OpenGL context");
    return nullptr;
  }
  return new SdlGLSurface(window_, context);
}

} // namespace platform
