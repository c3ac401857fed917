#include "platform/Heap.h"

#include <climits>

#include <malloc.h>

namespace platform {

void retainFreedHeap(std::size_t bytes) {
  // Allocators other than glibc's (the sanitizers') ignore the setting.
  mallopt(M_TRIM_THRESHOLD, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
}

} // namespace platform
