#include "platform/DebugOutput.h"

#include "StandardError.h"

#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex s_mutex; // constant-initialised: usable from any static constructor
DebugOutputHook s_hook = {nullptr, nullptr};

} // namespace

void debugOutput(const char* text) {
  if (!text)
    return;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_hook.handler) {
      s_hook.handler(s_hook.context, text);
      return;
    }
  }
  writeStandardError(text, std::strlen(text));
}

DebugOutputHook setDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard<std::mutex> lock(s_mutex);
  DebugOutputHook old = s_hook;
  s_hook = hook;
  return old;
}

} // namespace platform
