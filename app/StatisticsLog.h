#ifndef APP_STATISTICSLOG_H
#define APP_STATISTICSLOG_H

#include "lang/String.h"

#include <cstdint>

// The diagnostic of long runs: every period frames one line with the
// engine's counts and the slowest frame of that window, the longest time
// from one frame's start to the next one's. Off (period 0) it does nothing.
class StatisticsLog {
public:
  struct Counts {
    int textures;     // live textures
    int voices;       // live voices
    int bodies;       // bodies of the physics world
    int luaKilobytes; // the interpreter's memory
  };

  // TREBUCHET_STATS as a period in frames; 0 when unset or not a positive
  // whole number.
  static int periodFromEnvironment();

  explicit StatisticsLog(int period);

  bool enabled() const { return period_ > 0; }
  int frames() const { return frames_; }
  // Counts a frame that starts at now (microseconds); true when its line is
  // due (write it with line, which starts the next window).
  bool frame(int64_t now);
  // "stats: frame N, textures T, voices V, bodies B, lua L KB, slowest
  // frame S ms at F" (F 0 and S 0.0 when the window timed no frame).
  lang::String line(const Counts& counts);
  // The game stopped drawing (deactivated): the gap up to its next frame
  // does not count.
  void pause() { last_ = -1; }

private:
  int period_;
  int frames_;
  int64_t last_; // start of the last frame; -1: none to time against
  int64_t slowest_;
  int slowestAt_;
};

#endif
