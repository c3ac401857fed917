#include "StatisticsLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const StatisticsLog::Counts kCounts = {14, 3, 52, 812};

TEST(StatisticsLogTest, PeriodComesFromTheEnvironmentAsAPositiveWholeNumber) {
  const struct {
    const char* value; // null: unset
    int period;
  } cases[] = {{nullptr, 0}, {"", 0},   {"0", 0},         {"-5", 0},   {"12x", 0},
               {"x", 0},     {"1", 1},  {"1000", 1000},   {"99999999999", 0}};
  for (const auto& c : cases) {
    if (c.value)
      setenv("TREBUCHET_STATS", c.value, 1);
    else
      unsetenv("TREBUCHET_STATS");
    EXPECT_EQ(StatisticsLog::periodFromEnvironment(), c.period) << (c.value ? c.value : "unset");
  }
  unsetenv("TREBUCHET_STATS");
}

TEST(StatisticsLogTest, OffItCountsNothingAndNeverWrites) {
  StatisticsLog off(0);
  EXPECT_FALSE(off.enabled());
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(off.frame(i * 1000));
  EXPECT_EQ(off.frames(), 0);
}

// A window's slowest frame is the longest gap between frame starts; each
// line starts a new window, and a pause drops the gap that spans it.
TEST(StatisticsLogTest, EveryPeriodALineWithTheSlowestFrameOfItsWindow) {
  StatisticsLog log(3);
  EXPECT_FALSE(log.frame(1000000)); // frame 1: nothing to time against
  EXPECT_FALSE(log.frame(1016000)); // 16.0 ms
  EXPECT_TRUE(log.frame(1057250));  // 41.25 ms at frame 3
  EXPECT_EQ(std::string(log.line(kCounts).c_str()),
            "stats: frame 3, textures 14, voices 3, bodies 52, lua 812 KB, slowest frame 41.2 ms "
            "at 3\n");

  EXPECT_FALSE(log.frame(1074000)); // 16.75 ms at frame 4
  log.pause();
  EXPECT_FALSE(log.frame(9000000)); // after the pause: not timed
  EXPECT_TRUE(log.frame(9010000));  // 10 ms
  EXPECT_EQ(std::string(log.line(kCounts).c_str()),
            "stats: frame 6, textures 14, voices 3, bodies 52, lua 812 KB, slowest frame 16.8 ms "
            "at 4\n");

  log.pause();
  EXPECT_FALSE(log.frame(20000000));
  log.pause();
  EXPECT_FALSE(log.frame(30000000));
  log.pause();
  EXPECT_TRUE(log.frame(40000000));
  EXPECT_EQ(std::string(log.line(kCounts).c_str()),
            "stats: frame 9, textures 14, voices 3, bodies 52, lua 812 KB, slowest frame 0.0 ms "
            "at 0\n");
}

} // namespace
