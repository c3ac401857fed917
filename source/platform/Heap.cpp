#include "platform/Heap.h"

#include "platform/CgroupMemory.h"

#include <climits>

#include <malloc.h>
#include <unistd.h>

namespace platform {

void retainFreedHeap(std::size_t bytes) {
  // Allocators other than glibc's (the sanitizers') ignore the setting.
  mallopt(M_TRIM_THRESHOLD, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
}

std::size_t physicalMemory() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

std::size_t memoryCeiling() {
  static const std::size_t ceiling = [] {
    std::size_t physical = physicalMemory();
    std::size_t group = cgroupMemoryLimit("/proc/self/cgroup", "/sys/fs/cgroup");
    return group && (physical == 0 || group < physical) ? group : physical;
  }();
  return ceiling;
}

} // namespace platform
