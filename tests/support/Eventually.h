#ifndef SUPPORT_EVENTUALLY_H
#define SUPPORT_EVENTUALLY_H

#include "platform/Thread.h"

namespace support {

// Waits until the condition holds, checking every millisecond; false after
// about 20 seconds without (a generous bound for loaded machines).
template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 20000; ++i) {
    if (condition())
      return true;
    platform::sleepMillis(1);
  }
  return condition();
}

} // namespace support

#endif
