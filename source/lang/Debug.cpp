/*
 * Formats printf-style messages into a fixed buffer and hands each to one of two platform sinks;
 * text past 2003 bytes is cut.
 */
#include "lang/Debug.h"

#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

namespace {

void output(void (*sink)(const char*), const char* pattern, va_list args) {
  char buffer[2004];
  // A negative result means the formatting failed; the sink then gets an empty string.
  if (std::vsnprintf(buffer, sizeof buffer, pattern, args) < 0)
    buffer[0] = 0;
  sink(buffer);
}

} // namespace

void debugPrint(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  output(&platform::debugOutput, pattern, args);
  va_end(args);
}

void debugNotice(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  output(&platform::debugNotice, pattern, args);
  va_end(args);
}
