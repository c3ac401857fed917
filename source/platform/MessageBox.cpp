#include "platform/MessageBox.h"

#include "StandardError.h"

#include <SDL_messagebox.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_mutex;
MessageBoxHook s_hook = {nullptr, nullptr};

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

const char* resultName(MessageBoxResult r) {
  switch (r) {
  case MessageBoxResult::Ok: return "OK";
  case MessageBoxResult::Abort: return "Abort";
  case MessageBoxResult::Retry: return "Retry";
  case MessageBoxResult::Ignore: return "Ignore";
  }
  return "?";
}

bool offers(MessageBoxButtons buttons, MessageBoxResult r) {
  if (buttons == MessageBoxButtons::Ok)
    return r == MessageBoxResult::Ok;
  return r != MessageBoxResult::Ok;
}

MessageBoxResult defaultAnswer(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::Ignore;
}

Uint32 iconFlags(MessageBoxIcon icon) {
  switch (icon) {
  case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
  case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
  case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
  case MessageBoxIcon::None: break;
  }
  return 0;
}

// Shows the SDL box (SDL needs no initialisation for it); false when SDL could
// not show one. Closing the box without a button gives the default.
bool showSdlBox(const char* title, const char* text, MessageBoxButtons buttons,
                MessageBoxIcon icon, SDL_Window* owner, MessageBoxResult* result) {
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
       static_cast<int>(MessageBoxResult::Ok), "OK"}};
  const SDL_MessageBoxButtonData abortRetryIgnore[] = {
      {0, static_cast<int>(MessageBoxResult::Abort), "Abort"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxResult::Retry), "Retry"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxResult::Ignore),
       "Ignore"}};
  bool single = buttons == MessageBoxButtons::Ok;

  SDL_MessageBoxData box;
  std::memset(&box, 0, sizeof box);
  box.flags = iconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = owner;
  box.title = title;
  box.message = text;
  box.numbuttons = single ? 1 : 3;
  box.buttons = single ? ok : abortRetryIgnore;

  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) < 0)
    return false;
  *result = chosen < 0 ? defaultAnswer(buttons) : static_cast<MessageBoxResult>(chosen);
  return true;
}

} // namespace

bool messageBoxIsInteractive() {
  const char* headless = std::getenv("TREBUCHET_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0)
    return false;
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
    return false;
  return ::isatty(STDIN_FILENO) == 1;
}

MessageBoxResult unattendedAnswer(MessageBoxButtons buttons) {
  static const MessageBoxResult all[] = {MessageBoxResult::Ok, MessageBoxResult::Abort,
                                         MessageBoxResult::Retry, MessageBoxResult::Ignore};
  const char* answer = std::getenv("TREBUCHET_BOX_ANSWER");
  if (answer) {
    for (MessageBoxResult r : all) {
      if (offers(buttons, r) && ::strcasecmp(answer, resultName(r)) == 0)
        return r;
    }
  }
  return defaultAnswer(buttons);
}

MessageBoxResult showMessageBox(const char* title, const char* text, MessageBoxButtons buttons,
                                MessageBoxIcon icon, SDL_Window* owner) {
  if (!title)
    title = "";
  if (!text)
    text = "";
  MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    hook = s_hook;
  }
  if (hook.handler)
    return hook.handler(hook.context, title, text, buttons);

  MessageBoxResult result;
  if (messageBoxIsInteractive() && showSdlBox(title, text, buttons, icon, owner, &result))
    return result;

  result = unattendedAnswer(buttons);
  std::string line = "[message box] ";
  line.append(title).append(": ").append(text).append(" -> ").append(resultName(result));
  line.append("\n");
  writeStandardError(line.data(), line.size());
  return result;
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(s_mutex);
  MessageBoxHook old = s_hook;
  s_hook = hook;
  return old;
}

} // namespace platform
