#ifndef PLATFORM_SDLWINDOWSYSTEM_H
#define PLATFORM_SDLWINDOWSYSTEM_H

#include "platform/sdl/SdlMessages.h"
#include "platform/WindowSystem.h"

#include <deque>
#include <string>

namespace platform {

// The SDL desktop. Starts SDL's video on first use and ends it on close
// (at the latest with the process), and SDL itself when no other part of
// SDL is in use.
class SdlWindowSystem : public WindowSystem {
public:
  ~SdlWindowSystem() override { close(); }

  Window* createWindow(const WindowParams& params) override;
  std::string windowFailure() const override { return windowFailure_; }
  bool peekMessage(Message* m) override;
  int waitMessage(Message* m) override;
  void postQuitMessage(int code) override;
  bool getPrimaryMonitorRect(Rect* r) override;
  void close() override;

  SdlMessages& messages() { return messages_; }

  // How long a new window waits for the desktop to report its activation.
  enum { ACTIVATION_WAIT_MS = 500 };

private:
  // Starts SDL's video once; false (with windowFailure_ set) when it cannot.
  bool startVideo();
  // SDL's video on the first display driver that opens (SDL's own order),
  // or on the one SDL_VIDEODRIVER names; false with SDL's reasons.
  bool openDisplay(std::string* reasons);
  // Queues the events of a window just made until its activation is among
  // them, so that the shell finds them waiting once the window exists; a
  // desktop that reports no activation within ACTIVATION_WAIT_MS gets one
  // queued, as a window just shown is the active one.
  void awaitActivation();
  // Takes a message already translated, or the pending quit.
  bool takeQueued(Message* m);
  void queue(const SDL_Event& e);

  bool videoStarted_ = false;
  std::string windowFailure_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  SdlMessages messages_;
  std::deque<Message> pending_;
};

} // namespace platform

#endif
