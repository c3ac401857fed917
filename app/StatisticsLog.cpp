/*
 * Times the gaps between frame starts and keeps the longest until line prints and clears it, so
 * line belongs after a frame call that returned true.
 */
#include "StatisticsLog.h"

#include <cstdio>
#include <cstdlib>

int StatisticsLog::periodFromEnvironment() {
  const char* text = std::getenv("TREBUCHET_STATS");
  if (!text || !*text)
    return 0;
  char* end = nullptr;
  long period = std::strtol(text, &end, 10);
  // Trailing text as in "60x" leaves end before the terminator and gives 0; the upper bound keeps
  // the cast within int.
  return *end || period <= 0 || period > 1000000000L ? 0 : static_cast<int>(period);
}

StatisticsLog::StatisticsLog(int period)
    : period_(period > 0 ? period : 0), frames_(0), last_(-1), slowest_(0), slowestAt_(0) {}

bool StatisticsLog::frame(int64_t now) {
  if (!enabled())
    return false;
  ++frames_;
  // A gap counts for the frame that ends it: starts at 0, 16000 and 50000 give 34.0 ms at frame 3.
  if (last_ >= 0 && now - last_ > slowest_) {
    slowest_ = now - last_;
    slowestAt_ = frames_;
  }
  last_ = now;
  return frames_ % period_ == 0;
}

lang::String StatisticsLog::line(const Counts& counts) {
  char text[200];
  std::snprintf(text, sizeof text,
                "stats: frame %d, textures %d, voices %d, bodies %d, lua %d KB, slowest frame "
                "%.1f ms at %d\n",
                frames_, counts.textures, counts.voices, counts.bodies, counts.luaKilobytes,
                static_cast<double>(slowest_) / 1000.0, slowestAt_);
  // last_ stays, so the next window's first gap runs from the frame just reported.
  slowest_ = 0;
  slowestAt_ = 0;
  return lang::String(text);
}
