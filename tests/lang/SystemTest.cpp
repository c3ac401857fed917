// lang::currentTimeMicros on the performance counter and on its fallback, the
// multimedia timer.
#include <gtest/gtest.h>

#include <cstdint>

#include "lang/System.h"
#include "platform/Clock.h"

namespace {

// Makes the performance counter unavailable while in scope.
struct NoPerformanceCounter {
  NoPerformanceCounter() { platform::setPerformanceCounterAvailable(false); }
  ~NoPerformanceCounter() { platform::setPerformanceCounterAvailable(true); }
};

int64_t counter() {
  int64_t c = 0;
  EXPECT_TRUE(platform::queryPerformanceCounter(&c));
  return c;
}

} // namespace

TEST(CurrentTimeMicros, ReadsThePerformanceCounter) {
  for (int i = 0; i < 100; ++i) {
    int64_t before = counter();
    int64_t t = lang::currentTimeMicros();
    int64_t after = counter();
    ASSERT_LE(before, t);
    ASSERT_LE(t, after);
  }
}

TEST(CurrentTimeMicros, FallsBackToMillisecondsTimesThousand) {
  NoPerformanceCounter off;
  for (int i = 0; i < 100; ++i) {
    uint64_t before = platform::timeGetTime();
    int64_t t = lang::currentTimeMicros();
    uint64_t after = platform::timeGetTime();
    ASSERT_EQ(t % 1000, 0) << t;
    ASSERT_LE(before * 1000, uint64_t(t));
    ASSERT_LE(uint64_t(t), after * 1000);
  }
}

TEST(CurrentTimeMicros, FallbackProductDoesNotWrapAt32Bits) {
  NoPerformanceCounter off;
  // Milliseconds near 2^32 - 1, some 4.3e12 microseconds: far past 2^32.
  // Again when the thread was held up past the wrap between the reads.
  uint64_t before = 0, after = 0;
  int64_t t = 0;
  for (int tries = 0; tries < 10 && !(before >= 0xFFFFF000u && after >= before); ++tries) {
    platform::setTimeGetTimeOffset(0xFFFFF000u - platform::timeGetTime());
    before = platform::timeGetTime();
    t = lang::currentTimeMicros();
    after = platform::timeGetTime();
  }
  platform::setTimeGetTimeOffset(0);
  ASSERT_GE(before, 0xFFFFF000u);
  ASSERT_GE(after, before);  // no wrap between the reads
  EXPECT_LE(before * 1000, uint64_t(t));
  EXPECT_LE(uint64_t(t), after * 1000);
}
