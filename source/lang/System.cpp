/*
 * Gives the time in microseconds from the performance counter, or from the millisecond timer when
 * either query fails.
 */
#include "lang/System.h"

#include "platform/Clock.h"

namespace lang {

int64_t currentTimeMicros() {
  int64_t frequency;
  int64_t count;
  // Divides by ticks per microsecond: a count of 30000000 at 10000000 per second gives 3000000.
  if (platform::queryPerformanceFrequency(&frequency) && platform::queryPerformanceCounter(&count))
    return static_cast<int64_t>(static_cast<double>(count) /
                                (static_cast<double>(frequency) / 1000000.0));
  // Widened first, since the product can exceed 32 bits.
  return static_cast<int64_t>(static_cast<uint64_t>(platform::timeGetTime()) * 1000u);
}

} // namespace lang
