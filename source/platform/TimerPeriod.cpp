/*
 * Judges timer periods by range alone: 1 to 1000000 is accepted, anything else refused. No state
 * is kept, so begin and end calls need not pair.
 */
#include "platform/TimerPeriod.h"

namespace platform {

namespace {

const TimeCaps kCaps = {1, 1000000};

unsigned check(unsigned period) {
  return period >= kCaps.periodMin && period <= kCaps.periodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

} // namespace

unsigned timeGetDevCaps(TimeCaps* caps) {
  if (!caps)
    return TIMERR_NOCANDO;
  *caps = kCaps;
  return TIMERR_NOERROR;
}

unsigned timeBeginPeriod(unsigned period) { return check(period); }

unsigned timeEndPeriod(unsigned period) { return check(period); }

} // namespace platform
