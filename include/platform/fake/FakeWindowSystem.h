#ifndef PLATFORM_FAKE_FAKEWINDOWSYSTEM_H
#define PLATFORM_FAKE_FAKEWINDOWSYSTEM_H

#include "platform/WindowSystem.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class FakeWindow;

// A desktop for tests: installs itself as the window system while in scope
// (the one before it is back afterwards), delivers the messages the test
// injects and records every call on it and on its windows and surfaces as
// one line each, in order ("createWindow 800 600 windowed",
// "setTitle Loading...", "clipCursor null", "swapBuffers", ...).
class FakeWindowSystem : public WindowSystem {
public:
  // The code of the quit message that a wait on an empty queue gives, so
  // that a loop under test ends instead of blocking for ever.
  enum { STARVED_QUIT_CODE = -1000 };

  FakeWindowSystem();
  ~FakeWindowSystem() override;
  FakeWindowSystem(const FakeWindowSystem&) = delete;
  FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

  Window* createWindow(const WindowParams& params) override;
  std::string windowFailure() const override { return windowFailure_; }
  // The next injected message. A posted quit comes first; when nothing is
  // queued the idle handler runs once and the queue is looked at again.
  bool peekMessage(Message* m) override;
  int waitMessage(Message* m) override;
  void postQuitMessage(int code) override;
  bool getPrimaryMonitorRect(Rect* r) override;

  // Appends a message to the queue.
  void inject(const Message& m);
  void inject(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  int queued() const { return static_cast<int>(queue_.size()); }

  // Runs when a peek or wait finds the queue empty (a test's clock, or
  // messages for the next round); may inject or post a quit.
  void setIdleHandler(std::function<void()> handler) { idle_ = std::move(handler); }

  // The next createWindow (or createGLSurface) fails; windowFailure then
  // gives reason.
  void failNextWindow(const std::string& reason = std::string()) {
    failWindow_ = true;
    failReason_ = reason;
  }
  void failNextSurface() { failSurface_ = true; }
  // The primary monitor; (0, 0, 1920, 1080) until set. hasMonitor false
  // makes every monitor query fail.
  void setPrimaryMonitor(const Rect& r) { monitor_ = r; }
  void setHasMonitor(bool has) { hasMonitor_ = has; }

  // The window made last, null before the first (it stays valid only while
  // the code under test has not deleted it).
  FakeWindow* window() const { return window_; }
  int starvedWaits() const { return starved_; }

  // Every call so far, and the calls since the last take.
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<std::string> takeCalls();
  void record(const std::string& line) { calls_.push_back(line); }

  // Used by the fake windows.
  bool surfaceFails();
  bool monitor(Rect* r) const;
  void windowGone(FakeWindow* w);

private:
  bool take(Message* m);

  WindowSystem* previous_;
  std::deque<Message> queue_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  std::function<void()> idle_;
  bool failWindow_ = false;
  std::string failReason_;
  std::string windowFailure_;
  bool failSurface_ = false;
  bool hasMonitor_ = true;
  Rect monitor_{0, 0, 1920, 1080};
  FakeWindow* window_ = nullptr;
  int starved_ = 0;
  std::vector<std::string> calls_;
  size_t taken_ = 0;
};

} // namespace platform

#endif
