#include "SdlWindowSystem.h"

#include "SdlInit.h"
#include "SdlWindow.h"
#include "SdlX11Errors.h"
#include "platform/DebugOutput.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

WindowSystem* s_installed = nullptr;

// SDL's fall-backs that show nothing (and whose OpenGL the engine cannot
// load): taken only when SDL_VIDEODRIVER names them.
bool drawsNowhere(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strncmp(driver, "dummy", 5) == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

} // namespace

WindowSystem& windowSystem() {
  static SdlWindowSystem desktop;
  return s_installed ? *s_installed : desktop;
}

WindowSystem* setWindowSystem(WindowSystem* system) {
  WindowSystem* old = s_installed;
  s_installed = system;
  return old;
}

void SdlWindowSystem::close() {
  if (!videoStarted_)
    return;
  // Closes the display, whose OpenGL driver joins its threads then.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
    SDL_Quit();
  videoStarted_ = false;
  pending_.clear(); // of windows now gone
}

bool SdlWindowSystem::startVideo() {
  if (videoStarted_)
    return true;
  // A pointer that leaves the window with a button held reports the leave
  // instead of being captured by SDL.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Full screen minimises itself on deactivation where the shell wants it.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Before the video starts: SDL's driver chains to the handler it finds.
  dropEventsSentToGoneWindows();
  std::string reasons;
  if (!openDisplay(&reasons)) {
    windowFailure_ = "no display could be opened (" + reasons + ")";
    debugOutput(("platform: " + windowFailure_ + "\n").c_str());
    return false;
  }
  videoStarted_ = true;
  return true;
}

bool SdlWindowSystem::openDisplay(std::string* reasons) {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (startSdlSubsystem(SDL_INIT_VIDEO))
      return true;
    *reasons = SDL_GetError();
    return false;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!driver || drawsNowhere(driver))
      continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (startSdlSubsystem(SDL_INIT_VIDEO))
      return true;
    if (!reasons->empty())
      reasons->append("; ");
    reasons->append(SDL_GetError());
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (reasons->empty())
    *reasons = "SDL has no display driver";
  return false;
}

Window* SdlWindowSystem::createWindow(const WindowParams& params) {
  if (!startVideo())
    return nullptr;
  SdlWindow* window = SdlWindow::create(params, &messages_);
  if (!window) {
    windowFailure_ = std::string("the window could not be made: ") + SDL_GetError();
    return nullptr;
  }
  windowFailure_.clear();
  awaitActivation();
  return window;
}

void SdlWindowSystem::awaitActivation() {
  const Uint32 start = SDL_GetTicks();
  size_t seen = pending_.size();
  for (;;) {
    for (; seen < pending_.size(); ++seen) {
      const Message& m = pending_[seen];
      if (m.message == WM_ACTIVATE && loWord(m.wParam) != WA_INACTIVE)
        return;
    }
    const Uint32 waited = SDL_GetTicks() - start;
    if (waited >= ACTIVATION_WAIT_MS)
      break;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ACTIVATION_WAIT_MS - waited)))
      queue(e);
  }
  // The desktop never said: a window that was just shown is the active one.
  pending_.push_back(makeMessage(WM_ACTIVATE, WA_ACTIVE, 0));
}

bool SdlWindowSystem::takeQueued(Message* m) {
  if (!pending_.empty()) {
    *m = pending_.front();
    pending_.pop_front();
    return true;
  }
  if (quitPosted_) {
    quitPosted_ = false;
    *m = makeMessage(WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(quitCode_)));
    return true;
  }
  return false;
}

void SdlWindowSystem::queue(const SDL_Event& e) {
  Message out[SdlMessages::MAX_MESSAGES];
  int n = messages_.translate(e, out);
  for (int i = 0; i < n; ++i)
    pending_.push_back(out[i]);
}

bool SdlWindowSystem::peekMessage(Message* m) {
  if (takeQueued(m))
    return true;
  if (!videoStarted_)
    return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    queue(e);
    if (takeQueued(m))
      return true;
  }
  return false;
}

int SdlWindowSystem::waitMessage(Message* m) {
  for (;;) {
    if (takeQueued(m))
      return m->message == WM_QUIT ? 0 : 1;
    // Without video nothing could ever arrive.
    if (!videoStarted_)
      return -1;
    SDL_Event e;
    if (!SDL_WaitEvent(&e))
      return -1;
    queue(e);
  }
}

void SdlWindowSystem::postQuitMessage(int code) {
  quitPosted_ = true;
  quitCode_ = code;
}

bool SdlWindowSystem::getPrimaryMonitorRect(Rect* r) {
  SDL_Rect bounds;
  if (!startVideo() || SDL_GetDisplayBounds(0, &bounds) != 0)
    return false;
  *r = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  return true;
}

} // namespace platform
