#ifndef PLATFORM_RAND_H
#define PLATFORM_RAND_H

namespace platform {

// The run-time library's 15-bit generator the engine was written against:
// state = state * 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7FFF.
// One sequence for the whole program, state 1 at start; main thread only.
enum { CRT_RAND_MAX = 0x7FFF };

int crtRand();
void crtSrand(unsigned seed);

} // namespace platform

#endif
