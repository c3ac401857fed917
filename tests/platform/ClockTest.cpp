// The performance counter and multimedia timer stand-ins read CLOCK_MONOTONIC.
#include <gtest/gtest.h>

#include <time.h>

#include "platform/Clock.h"

namespace {

int64_t monotonicMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

} // namespace

TEST(Clock, PerformanceCounterIsMonotonicMicroseconds) {
  int64_t frequency = 0;
  ASSERT_TRUE(platform::queryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency, 1000000);
  int64_t before = monotonicMicros();
  int64_t count = 0;
  ASSERT_TRUE(platform::queryPerformanceCounter(&count));
  int64_t after = monotonicMicros();
  EXPECT_LE(before, count);
  EXPECT_LE(count, after);
}

TEST(Clock, TimeGetTimeIsMonotonicMilliseconds) {
  uint32_t before = uint32_t(monotonicMicros() / 1000);
  uint32_t ms = platform::timeGetTime();
  uint32_t after = uint32_t(monotonicMicros() / 1000);
  // Differences, so that a wrap of the 32-bit value between reads is harmless.
  EXPECT_LE(ms - before, after - before);
}

TEST(Clock, TimeGetTimeWrapsAt32Bits) {
  const int64_t before = monotonicMicros();
  platform::setTimeGetTimeOffset(0u - platform::timeGetTime() - 2u);
  uint32_t ms = platform::timeGetTime();
  const int64_t after = monotonicMicros();
  platform::setTimeGetTimeOffset(0);
  // 2 ms before the wrap, on by the time the thread took (a held-up thread
  // reads past it): modulo 2^32, no more than that time.
  EXPECT_LE(uint32_t(ms + 2u), uint32_t((after - before) / 1000 + 1)) << ms;
}

TEST(Clock, CounterCanBeMadeUnavailable) {
  platform::setPerformanceCounterAvailable(false);
  int64_t frequency = -1, count = -1;
  EXPECT_FALSE(platform::queryPerformanceFrequency(&frequency));
  EXPECT_FALSE(platform::queryPerformanceCounter(&count));
  EXPECT_EQ(frequency, -1);
  EXPECT_EQ(count, -1);
  platform::setPerformanceCounterAvailable(true);
  EXPECT_TRUE(platform::queryPerformanceCounter(&count));
  EXPECT_GE(count, 0);
}
