#include "lang/Debug.h"

#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

void debugPrint(const char* pattern, ...) {
  char buffer[2004];
  va_list args;
  va_start(args, pattern);
  if (std::vsnprintf(buffer, sizeof buffer, pattern, args) < 0)
    buffer[0] = 0;
  va_end(args);
  platform::debugOutput(buffer);
}
