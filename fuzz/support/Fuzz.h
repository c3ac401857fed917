#ifndef FUZZ_SUPPORT_FUZZ_H
#define FUZZ_SUPPORT_FUZZ_H

// What every fuzz target shares: silence for the engine's diagnostic lines
// (exception construction logs them by the thousand) and a check that makes
// a broken invariant a crash the fuzzer reports.
#include <cstdlib>

#include "platform/DebugOutput.h"

namespace fuzz {

inline void check(bool ok) {
  if (!ok)
    std::abort();
}

// Drops the debug output for the rest of the run; cheap to call per input.
inline void quietLogs() {
  static const platform::DebugOutputHook previous =
      platform::setDebugOutputHook({[](void*, const char*) {}, nullptr});
  (void)previous;
}

} // namespace fuzz

#endif
