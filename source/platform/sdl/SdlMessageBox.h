#ifndef PLATFORM_SDL_SDLMESSAGEBOX_H
#define PLATFORM_SDL_SDLMESSAGEBOX_H

#include "platform/MessageBox.h"

namespace platform {

// Shows the SDL box (SDL needs no initialisation for it) over owner when that
// is an SDL window; false when SDL could not show one. Closing the box
// without a button gives the default.
bool showSdlBox(const char* title, const char* text, MessageBoxButtons buttons,
                MessageBoxIcon icon, const Window* owner, MessageBoxResult* result);

} // namespace platform

#endif
