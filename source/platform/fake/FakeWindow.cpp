/*
 * Imitates a window in memory for tests. Operations change state_ and write a text line to the
 * FakeWindowSystem's record, so a test can check both the outcome and the order of calls; plain
 * queries leave no line. The client rectangle is kept in screen coordinates, and the normal
 * placement follows it only while the window is neither fullscreen, minimized nor maximized. The
 * GL surface merely records its calls.
 */
#include "platform/fake/FakeWindow.h"

#include "platform/fake/FakeWindowSystem.h"

#include <string>

namespace platform {

namespace {

std::string rectText(const Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

} // namespace

FakeWindow::FakeWindow(FakeWindowSystem* system, const WindowParams& params, const Rect& client)
    : system_(system) {
  state_.title = params.title ? params.title : "";
  state_.client = client;
  state_.fullscreen = params.fullscreen;
  state_.arrowCursor = params.arrowCursor;
  state_.cursorVisible = params.arrowCursor;
  // A window that starts fullscreen has never had a normal place, so the requested rectangle is
  // kept as the one to return to.
  Rect normal{params.left, params.top, params.left + params.width, params.top + params.height};
  state_.placement = Placement{ShowState::Normal, params.fullscreen ? normal : client};
}

FakeWindow::~FakeWindow() {
  // Recorded first, while the system still knows the window.
  record("destroyWindow");
  system_->windowGone(this);
}

void FakeWindow::record(const std::string& line) const { system_->record(line); }

// While shown normally in a frame, the normal placement follows the window.
void FakeWindow::notePlacement() {
  if (!state_.fullscreen && !state_.minimized && !state_.maximized)
    state_.placement.normal = state_.client;
}

void FakeWindow::setTitle(const char* title) {
  state_.title = title ? title : "";
  record("setTitle " + state_.title);
}

std::string FakeWindow::getTitle() const { return state_.title; }

Rect FakeWindow::getClientRect() const {
  if (state_.minimized)
    return Rect{0, 0, 0, 0};
  return Rect{0, 0, state_.client.width(), state_.client.height()};
}

Point FakeWindow::clientToScreen(Point p) const {
  return Point{p.x + state_.client.left, p.y + state_.client.top};
}

Point FakeWindow::screenToClient(Point p) const {
  return Point{p.x - state_.client.left, p.y - state_.client.top};
}

void FakeWindow::setClientSize(int width, int height) {
  record("setClientSize " + std::to_string(width) + " " + std::to_string(height));
  // Cleared before notePlacement, which would otherwise skip the new size.
  state_.fullscreen = false;
  state_.client.right = state_.client.left + width;
  state_.client.bottom = state_.client.top + height;
  notePlacement();
}

void FakeWindow::move(const Rect& r) {
  record("move " + rectText(r));
  state_.fullscreen = false;
  state_.client = r;
  notePlacement();
}

void FakeWindow::minimize() {
  record("minimize");
  state_.minimized = true;
}

void FakeWindow::restore() {
  record("restore");
  state_.minimized = false;
  state_.maximized = false;
}

void FakeWindow::setFullscreen(bool on) {
  record(on ? "setFullscreen 1" : "setFullscreen 0");
  if (on) {
    // Must come before the client rectangle and the flag change, or the monitor's rectangle would
    // be saved as the normal placement. A second call while fullscreen saves nothing. Switching
    // off leaves the client rectangle as it is; the caller moves the window or sets a placement.
    notePlacement();
    Rect monitor;
    if (system_->monitor(&monitor))
      state_.client = monitor;
  }
  state_.fullscreen = on;
}

bool FakeWindow::isFullscreen() const { return state_.fullscreen; }

bool FakeWindow::getPlacement(Placement* placement) const {
  if (state_.placementFails)
    return false;
  *placement = state_.placement;
  // Minimized wins: a maximized window that is then minimized has both flags set and reports
  // Minimized.
  placement->show = state_.minimized   ? ShowState::Minimized
                    : state_.maximized ? ShowState::Maximized
                                       : ShowState::Normal;
  return true;
}

void FakeWindow::setPlacement(const Placement& placement) {
  // Indexed by the value of ShowState, so the names must keep the order of that enum.
  static const char* const kShow[] = {"normal", "minimized", "maximized"};
  record(std::string("setPlacement ") + kShow[static_cast<int>(placement.show)] + " " +
         rectText(placement.normal));
  state_.fullscreen = false;
  state_.placement = placement;
  state_.client = placement.normal;
  state_.minimized = placement.show == ShowState::Minimized;
  state_.maximized = placement.show == ShowState::Maximized;
}

bool FakeWindow::getMonitorRect(Rect* r) const { return system_->monitor(r); }

void FakeWindow::setCursorVisible(bool visible) {
  record(visible ? "setCursorVisible 1" : "setCursorVisible 0");
  // A window made without the arrow cursor stays without a visible one, whatever is asked.
  state_.cursorVisible = visible && state_.arrowCursor;
}

void FakeWindow::clipCursor(const Rect* r) {
  record(r ? "clipCursor " + rectText(*r) : std::string("clipCursor null"));
  state_.clipped = r != nullptr;
  state_.clip = r ? *r : Rect{0, 0, 0, 0};
}

void FakeWindow::setCapture(bool on) {
  // Repeated every frame by relative mouse mode: only changes are recorded.
  if (state_.captured != on)
    record(on ? "setCapture 1" : "setCapture 0");
  state_.captured = on;
}

bool FakeWindow::getCursorPos(Point* p) const {
  *p = screenToClient(state_.cursor);
  return true;
}

void FakeWindow::setCursorPos(Point p) {
  record("setCursorPos " + std::to_string(p.x) + " " + std::to_string(p.y));
  // The cursor is stored in screen coordinates, while the message carries client ones: with the
  // client's left at 100, an x of 20 is stored as 120 and sent as 20.
  Point screen = clientToScreen(p);
  // A cursor already there causes no WM_MOUSEMOVE, so recentring it repeatedly does not flood the
  // queue.
  if (screen.x == state_.cursor.x && screen.y == state_.cursor.y)
    return;
  state_.cursor = screen;
  system_->inject(WM_MOUSEMOVE, 0, makeLParam(p.x, p.y));
}

void FakeWindow::trackMouseLeave() {
  record("trackMouseLeave");
  state_.leaveTracked = true;
}

void FakeWindow::defaultProcedure(const Message& m) {
  record("defaultProcedure " + std::to_string(m.message));
  // Over the client area the default handling shows the window's own cursor again, undoing an
  // earlier setCursorVisible(false).
  if (m.message == WM_SETCURSOR && loWord(static_cast<uintptr_t>(m.lParam)) == HTCLIENT)
    state_.cursorVisible = state_.arrowCursor;
}

GLSurface* FakeWindow::createGLSurface() {
  if (system_->surfaceFails()) {
    record("createGLSurface failed");
    return nullptr;
  }
  record("createGLSurface");
  // The caller owns the surface; its deletion is recorded too.
  return new FakeGLSurface(system_);
}

FakeGLSurface::~FakeGLSurface() { system_->record("deleteGLSurface"); }

bool FakeGLSurface::makeCurrent() {
  system_->record("makeCurrent");
  return true;
}

void FakeGLSurface::swapBuffers() { system_->record("swapBuffers"); }

bool FakeGLSurface::setSwapInterval(int interval) {
  system_->record("setSwapInterval " + std::to_string(interval));
  return true;
}

} // namespace platform
