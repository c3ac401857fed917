#ifndef PLATFORM_CLOCK_H
#define PLATFORM_CLOCK_H

#include <cstdint>

namespace platform {

// The high-resolution performance counter: CLOCK_MONOTONIC in microseconds,
// so the frequency is 1000000 counts per second. Both return false (and
// leave their output alone) while the counter is made unavailable.
bool queryPerformanceFrequency(int64_t* frequency);
bool queryPerformanceCounter(int64_t* count);

// CLOCK_MONOTONIC in microseconds, whatever the test seams below say: the
// pace of the engine's own devices.
int64_t monotonicMicroseconds();

// The multimedia timer: CLOCK_MONOTONIC in milliseconds, wrapping at 2^32.
uint32_t timeGetTime();

// Test seam: false makes both performance-counter queries fail, as on a
// machine without a counter; true (the default) restores them.
void setPerformanceCounterAvailable(bool available);

// Test seam: timeGetTime reads offset milliseconds later (mod 2^32), to reach
// the values near its wrap; 0 (the default) restores it.
void setTimeGetTimeOffset(uint32_t offset);

} // namespace platform

#endif
