/*
 * Puts a question to the user, or settles it without one. showMessageBox tries an installed hook
 * first, then an SDL box if the session is interactive, and last an answer from the environment or
 * the default, which it reports on standard error. s_mutex guards just the hook.
 */
#include "platform/MessageBox.h"

#include "StandardError.h"
#include "sdl/SdlMessageBox.h"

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

// Button sets other than Ok are all treated as Abort, Retry and Ignore.
bool offers(MessageBoxButtons buttons, MessageBoxResult r) {
  if (buttons == MessageBoxButtons::Ok)
    return r == MessageBoxResult::Ok;
  return r != MessageBoxResult::Ok;
}

} // namespace

MessageBoxResult defaultAnswer(MessageBoxButtons buttons) {
  return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::Ignore;
}

bool messageBoxIsInteractive() {
  const char* headless = std::getenv("TREBUCHET_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0)
    return false;
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
    return false;
  // A display alone is not enough: standard input must be a terminal too.
  return ::isatty(STDIN_FILENO) == 1;
}

MessageBoxResult unattendedAnswer(MessageBoxButtons buttons) {
  static const MessageBoxResult all[] = {MessageBoxResult::Ok, MessageBoxResult::Abort,
                                         MessageBoxResult::Retry, MessageBoxResult::Ignore};
  const char* answer = std::getenv("TREBUCHET_BOX_ANSWER");
  if (answer) {
    for (MessageBoxResult r : all) {
      // Case is ignored, and an answer the box lacks is skipped: "retry" for an Ok box ends in the
      // default, Ok.
      if (offers(buttons, r) && ::strcasecmp(answer, resultName(r)) == 0)
        return r;
    }
  }
  return defaultAnswer(buttons);
}

MessageBoxResult showMessageBox(const char* title, const char* text, MessageBoxButtons buttons,
                                MessageBoxIcon icon, const Window* owner) {
  if (!title)
    title = "";
  if (!text)
    text = "";
  // The hook is copied under the lock but called outside it, so a handler may show another box or
  // change the hook without deadlock. A handler can therefore still run after setMessageBoxHook
  // has replaced it, and its context must last that long.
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
