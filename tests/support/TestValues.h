#ifndef SUPPORT_TESTVALUES_H
#define SUPPORT_TESTVALUES_H

#include "lang/Object.h"
#include "lang/OutOfMemoryException.h"

namespace support {

// A reference-counted object that counts the live instances.
struct Counted : lang::Object {
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  static inline int alive = 0;
};

// A value whose construction and copies fail on demand the way a failed
// allocation inside them would: with failAfter >= 0, that many more of them
// succeed, the next throws lang::OutOfMemoryException, and the rest succeed.
struct Fragile {
  Fragile() : n(0) { step(); }
  Fragile(int v) : n(v) {}
  Fragile(const Fragile& o) : n(o.n) { step(); }
  Fragile& operator=(const Fragile& o) {
    step();
    n = o.n;
    return *this;
  }
  bool operator==(const Fragile& o) const { return n == o.n; }

  static void step() {
    if (failAfter < 0)
      return;
    if (failAfter-- == 0)
      lang::throwOutOfMemory();
  }

  int n;
  static inline int failAfter = -1;
};

// Arms Fragile for one scope.
struct FailAfter {
  explicit FailAfter(int n) { Fragile::failAfter = n; }
  ~FailAfter() { Fragile::failAfter = -1; }
};

} // namespace support

#endif
