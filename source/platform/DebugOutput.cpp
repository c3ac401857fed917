#include "platform/DebugOutput.h"

#include "StandardError.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_mutex; // constant-initialised: usable from any static constructor
DebugOutputHook s_hook = {nullptr, nullptr};

// The log file named by TREBUCHET_LOG, opened at its first message and kept
// open while the name stays the same (never closed: any thread may log until
// the process ends).
std::string* s_logName = nullptr;
int s_logFile = -1;

enum class Sink { Quiet, StandardError, File };

Sink chosenSink(const char** fileName) {
  const char* value = std::getenv("TREBUCHET_LOG");
  if (!value || !*value || std::strcmp(value, "0") == 0)
    return Sink::Quiet;
  if (std::strcmp(value, "1") == 0)
    return Sink::StandardError;
  *fileName = value;
  return Sink::File;
}

// Under s_mutex.
int logFile(const char* name) {
  if (!s_logName)
    s_logName = new std::string;
  if (s_logFile < 0 || *s_logName != name) {
    if (s_logFile >= 0)
      ::close(s_logFile);
    s_logFile = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    *s_logName = name;
  }
  return s_logFile;
}

void write(const char* text, bool notice) {
  if (!text)
    return;
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_hook.handler) {
    s_hook.handler(s_hook.context, text);
    return;
  }
  size_t length = std::strlen(text);
  const char* fileName = nullptr;
  Sink sink = chosenSink(&fileName);
  if (sink == Sink::File) {
    int fd = logFile(fileName);
    if (fd >= 0)
      writeEscaped(fd, text, length);
  }
  if (notice || sink == Sink::StandardError)
    writeStandardError(text, length);
}

} // namespace

void debugOutput(const char* text) { write(text, false); }

void debugNotice(const char* text) { write(text, true); }

DebugOutputHook setDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard<std::mutex> lock(s_mutex);
  DebugOutputHook old = s_hook;
  s_hook = hook;
  return old;
}

} // namespace platform
