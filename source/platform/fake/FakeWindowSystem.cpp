/*
 * Stands in for the window system: construction installs the object through setWindowSystem and
 * destruction puts back what that call returned, so nested instances must end in reverse order. A
 * message loop draws on a pending quit first, then on the queue that inject fills. Window creation
 * and quit requests leave text lines that takeCalls hands out.
 */
#include "platform/fake/FakeWindowSystem.h"

#include "platform/fake/FakeWindow.h"

#include <string>

namespace platform {

FakeWindowSystem::FakeWindowSystem() : previous_(setWindowSystem(this)) {}

FakeWindowSystem::~FakeWindowSystem() { setWindowSystem(previous_); }

Window* FakeWindowSystem::createWindow(const WindowParams& params) {
  std::string line = "createWindow " + std::to_string(params.width) + " " +
                     std::to_string(params.height) + (params.fullscreen ? " fullscreen" : " windowed");
  // One request fails: the flag clears itself, the reason is kept in windowFailure_, and window_
  // stays as it was.
  if (failWindow_) {
    failWindow_ = false;
    windowFailure_ = failReason_;
    record(line + " failed");
    return nullptr;
  }
  windowFailure_.clear();
  record(line);
  Rect client{params.left, params.top, params.left + params.width, params.top + params.height};
  if (params.fullscreen && hasMonitor_)
    client = monitor_;
  window_ = new FakeWindow(this, params, client);
  return window_;
}

bool FakeWindowSystem::take(Message* m) {
  if (quitPosted_) {
    quitPosted_ = false;
    *m = makeMessage(WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(quitCode_)));
    return true;
  }
  if (queue_.empty())
    return false;
  *m = queue_.front();
  queue_.pop_front();
  return true;
}

bool FakeWindowSystem::peekMessage(Message* m) {
  if (take(m))
    return true;
  // The hook runs only when nothing is pending, and may inject messages or post a quit for the
  // second take to find.
  if (idle_)
    idle_();
  return take(m);
}

int FakeWindowSystem::waitMessage(Message* m) {
  // Never blocks: with nothing left even after idle_, a made-up WM_QUIT ends the caller's loop and
  // starved_ counts it.
  if (!peekMessage(m)) {
    ++starved_;
    *m = makeMessage(WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(STARVED_QUIT_CODE)));
  }
  return m->message == WM_QUIT ? 0 : 1;
}

void FakeWindowSystem::postQuitMessage(int code) {
  record("postQuitMessage " + std::to_string(code));
  quitPosted_ = true;
  quitCode_ = code;
}

bool FakeWindowSystem::getPrimaryMonitorRect(Rect* r) { return monitor(r); }

void FakeWindowSystem::inject(const Message& m) { queue_.push_back(m); }

void FakeWindowSystem::inject(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  inject(makeMessage(message, wParam, lParam));
}

std::vector<std::string> FakeWindowSystem::takeCalls() {
  // taken_ counts the lines already handed out: with 5 recorded and taken_ at 3, the last two are
  // returned.
  std::vector<std::string> recent(calls_.begin() + static_cast<long>(taken_), calls_.end());
  taken_ = calls_.size();
  return recent;
}

bool FakeWindowSystem::surfaceFails() {
  bool fails = failSurface_;
  failSurface_ = false;
  return fails;
}

bool FakeWindowSystem::monitor(Rect* r) const {
  if (!hasMonitor_)
    return false;
  *r = monitor_;
  return true;
}

void FakeWindowSystem::windowGone(FakeWindow* w) {
  if (window_ == w)
    window_ = nullptr;
}

} // namespace platform
