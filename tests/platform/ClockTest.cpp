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
  platform::setTimeGetTimeOffset(0u - platform::timeGetTime() - 2u);
  uint32_t ms = platform::timeGetTime();
  platform::setTimeGetTimeOffset(0);
  // About 2 ms before the wrap (a little later if the thread was held up).
  EXPECT_TRUE(ms >= 0xFFFFFFFEu || ms < 1000u) << ms;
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
