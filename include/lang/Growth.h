#ifndef LANG_GROWTH_H
#define LANG_GROWTH_H

#include "lang/Allocate.h"

#include <climits>
#include <cstddef>

namespace lang {

// Capacity of an array of capacity slots of elementSize bytes grown to hold
// at least n: double, at least the slots that cover 32 bytes, at least n.
// Throws lang::OutOfMemoryException when that exceeds INT_MAX slots.
inline int grownArrayCapacity(int capacity, int n, std::size_t elementSize) {
  long long c = 2LL * capacity;
  long long floor = static_cast<long long>((32 + elementSize - 1) / elementSize);
  if (c < floor)
    c = floor;
  if (c < n)
    c = n;
  if (c > INT_MAX)
    throwOutOfMemory();
  return static_cast<int>(c);
}

// Bucket count of a hash table grown from capacity buckets: the next prime of
// the table, then steps of 129403 made odd. Throws
// lang::OutOfMemoryException when that exceeds INT_MAX buckets.
// h mod n, with the bucket counts of grownBucketCount's table as constant
// divisors (a multiplication each instead of a division).
inline unsigned bucketRemainder(unsigned h, unsigned n) {
  switch (n) {
  case 37: return h % 37u;
  case 67: return h % 67u;
  case 131: return h % 131u;
  case 257: return h % 257u;
  case 521: return h % 521u;
  case 1031: return h % 1031u;
  case 2053: return h % 2053u;
  case 4099: return h % 4099u;
  case 8209: return h % 8209u;
  case 16411: return h % 16411u;
  case 32771: return h % 32771u;
  case 65543: return h % 65543u;
  case 129403: return h % 129403u;
  default: return h % n;
  }
}

inline int grownBucketCount(int capacity) {
  static const int primes[] = {37,   67,   131,   257,   521,   1031,  2053,
                               4099, 8209, 16411, 32771, 65543, 129403};
  for (int p : primes)
    if (p > capacity)
      return p;
  long long c = (capacity + 129403LL) | 1;
  if (c > INT_MAX)
    throwOutOfMemory();
  return static_cast<int>(c);
}

} // namespace lang

#endif
