#ifndef PLATFORM_SDL_SDLMESSAGES_H
#define PLATFORM_SDL_SDLMESSAGES_H

#include "platform/Messages.h"

#include <SDL_events.h>

namespace platform {

// Turns SDL events into the window messages they stand for. Keeps the little
// state that needs: the mouse-leave request, the held mouse buttons and the
// last known client size (a restored window reports it again).
class SdlMessages {
public:
  enum { MAX_MESSAGES = 2 };

  // Stores the messages e stands for in out (room for MAX_MESSAGES) and
  // returns their count; 0 for events without one.
  int translate(const SDL_Event& e, Message* out);

  // Arms one WM_MOUSELEAVE.
  void trackMouseLeave() { leaveArmed_ = true; }
  bool leaveArmed() const { return leaveArmed_; }
  void setClientSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // The virtual key of a key, 0 when it has none. The digit row goes by its
  // position, whatever the layout prints on it; letters by the layout's
  // letter, or by position where the layout's key is no Latin letter.
  static int virtualKey(const SDL_Keysym& key);

private:
  bool leaveArmed_ = false;
  int buttons_ = 0; // MK_* of the buttons held
  int width_ = 0;
  int height_ = 0;
};

} // namespace platform

#endif
