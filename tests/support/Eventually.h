#ifndef SUPPORT_EVENTUALLY_H
#define SUPPORT_EVENTUALLY_H

#include "platform/Clock.h"
#include "platform/Thread.h"

#include <cstdint>

namespace support {

// The seconds a test waits for what another thread or process does: a cap
// for a fault that never comes, far past what a loaded machine takes (and
// within CTest's 300 s for a test).
const int WAIT_SECONDS = 120;

// Waits until the condition holds, checking every millisecond; false after
// WAIT_SECONDS without.
template <class Condition>
bool eventually(Condition condition) {
  const int64_t end = platform::monotonicMicroseconds() + int64_t(WAIT_SECONDS) * 1000000;
  while (!condition()) {
    if (platform::monotonicMicroseconds() > end)
      return condition();
    platform::sleepMillis(1);
  }
  return true;
}

} // namespace support

#endif
