/*
 * Builds an SDL message box from the platform's button and icon choices and turns the button
 * pressed back into a MessageBoxResult. The button ids are the enum's own values, so the answer
 * needs only a cast. The result is written only when SDL showed the box.
 */
#include "SdlMessageBox.h"

#include "SdlWindow.h"

#include <SDL_messagebox.h>

#include <cstring>

namespace platform {

namespace {

Uint32 iconFlags(MessageBoxIcon icon) {
  switch (icon) {
  case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
  case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
  case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
  case MessageBoxIcon::None: break;
  }
  return 0;
}

} // namespace

bool showSdlBox(const char* title, const char* text, MessageBoxButtons buttons,
                MessageBoxIcon icon, const Window* owner, MessageBoxResult* result) {
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
       static_cast<int>(MessageBoxResult::Ok), "OK"}};
  const SDL_MessageBoxButtonData abortRetryIgnore[] = {
      {0, static_cast<int>(MessageBoxResult::Abort), "Abort"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxResult::Retry), "Retry"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxResult::Ignore),
       "Ignore"}};
  // Every choice other than Ok gets the three buttons.
  bool single = buttons == MessageBoxButtons::Ok;

  SDL_MessageBoxData box;
  // Clears the fields not set below, so SDL uses its default colours.
  std::memset(&box, 0, sizeof box);
  box.flags = iconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // Gives null for no owner as well as for another kind of window; the box then has no parent.
  const SdlWindow* window = dynamic_cast<const SdlWindow*>(owner);
  box.window = window ? window->sdlWindow() : nullptr;
  box.title = title;
  box.message = text;
  box.numbuttons = single ? 1 : 3;
  box.buttons = single ? ok : abortRetryIgnore;

  // A negative id means that no button was chosen, so defaultAnswer decides.
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) < 0)
    return false;
  *result = chosen < 0 ? defaultAnswer(buttons) : static_cast<MessageBoxResult>(chosen);
  return true;
}


} // namespace platform
