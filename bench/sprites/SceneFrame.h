#ifndef BENCH_SPRITES_SCENEFRAME_H
#define BENCH_SPRITES_SCENEFRAME_H

// What the sprite scene's programs share: the window, the sprite count and
// positions, the warm-up, the arguments and the lines that bench/sprites.py
// reads. Each program prints as "<program>: ...".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace sceneframe {

const int WIDTH = 800, HEIGHT = 600, SPRITES = 10000, WARM_UP = 20;

// f(i, x, y) for every sprite in drawing order: x steps by 61 and y by 29,
// each wrapping within the screen less one sprite; sprite i is the sheet's
// i % 4.
template <class F>
void forEachSprite(F f) {
  float x = 0, y = 0;
  for (int i = 0; i < SPRITES; ++i) {
    f(i, x, y);
    x += 61.f;
    if (x >= WIDTH - 16)
      x -= WIDTH - 16;
    y += 29.f;
    if (y >= HEIGHT - 16)
      y -= HEIGHT - 16;
  }
}

// FRAMES, the first argument (default 200); 0 after the complaint when it
// is not above the warm-up.
inline int framesArgument(const char* program, int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  if (frames > WARM_UP)
    return frames;
  std::fprintf(stderr, "%s: FRAMES must be above %d\n", program, WARM_UP);
  return 0;
}

// After frame f + 1 is drawn: marks the end of the warm-up and of the last frame.
inline void markFrame(const char* program, int f, int frames) {
  if (f + 1 == WARM_UP || f + 1 == frames)
    std::fprintf(stderr, "%s: timing %s frame %d\n", program, f + 1 == WARM_UP ? "from" : "to",
                 f + 1);
}

// The median and mean of the frame times (ms) after the warm-up; false when
// there are none.
inline bool report(const char* program, std::vector<double> times) {
  if (times.empty())
    return false;
  double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
  std::sort(times.begin(), times.end());
  std::printf("%s: %d frames, median %.2f ms, mean %.2f ms\n", program, int(times.size()),
              times[times.size() / 2], mean);
  return true;
}

} // namespace sceneframe

#endif
