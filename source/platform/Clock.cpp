/*
 * Serves time in several units from the monotonic clock, which changes to the wall clock's date do
 * not set back. Two settings alter the results: one makes the counter queries fail, the other
 * shifts timeGetTime.
 */
#include "platform/Clock.h"

#include <time.h>

namespace platform {

static bool s_counterAvailable = true;
static uint32_t s_timerOffset = 0;

// CLOCK_MONOTONIC in nanoseconds.
static int64_t monotonicNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t monotonicMicroseconds() { return monotonicNanos() / 1000; }

bool queryPerformanceFrequency(int64_t* frequency) {
  // On failure the output is left untouched.
  if (!s_counterAvailable)
    return false;
  *frequency = 1000000;
  return true;
}

bool queryPerformanceCounter(int64_t* count) {
  if (!s_counterAvailable)
    return false;
  *count = monotonicNanos() / 1000;
  return true;
}

uint32_t timeGetTime() {
  // Wraps modulo 2^32 milliseconds, about 49.7 days, so compare times by unsigned difference.
  return static_cast<uint32_t>(monotonicNanos() / 1000000) + s_timerOffset;
}

void setPerformanceCounterAvailable(bool available) { s_counterAvailable = available; }

void setTimeGetTimeOffset(uint32_t offset) { s_timerOffset = offset; }

} // namespace platform
