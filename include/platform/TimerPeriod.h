#ifndef PLATFORM_TIMERPERIOD_H
#define PLATFORM_TIMERPERIOD_H

namespace platform {

// The multimedia timer's resolution calls. Sleeping already has millisecond
// resolution here (platform::sleepMillis), so asking for a period changes
// nothing; the calls keep the request and release paired as on Windows.
enum { TIMERR_NOERROR = 0, TIMERR_NOCANDO = 97 };

struct TimeCaps {
  unsigned periodMin; // milliseconds
  unsigned periodMax;
};

// Fills caps with periods of 1 ms to 1000000 ms; TIMERR_NOERROR.
unsigned timeGetDevCaps(TimeCaps* caps);
// TIMERR_NOERROR for a period inside the caps, else TIMERR_NOCANDO.
unsigned timeBeginPeriod(unsigned period);
unsigned timeEndPeriod(unsigned period);

} // namespace platform

#endif
