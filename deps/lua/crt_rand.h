/* Forced into lmathlib: math.random and math.randomseed draw from the engine's
 * 15-bit run-time generator, the sequence the engine's samplers use too. */
#include <stdlib.h>
#include "platform/Rand.h"

#undef RAND_MAX
#define RAND_MAX 32767
#define rand platform::crtRand
#define srand platform::crtSrand
