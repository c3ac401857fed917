/*
 * Advances one shared linear congruential state; the initial state 1 yields 41 first.
 */
#include "platform/Rand.h"

namespace platform {

static unsigned s_state = 1;

int crtRand() {
  s_state = s_state * 214013u + 2531011u;
  return static_cast<int>((s_state >> 16) & 0x7FFF);
}

void crtSrand(unsigned seed) { s_state = seed; }

} // namespace platform
