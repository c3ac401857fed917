/*
 * Estimates how many bytes the process may use and how large a share of them scripts get.
 * memoryRoom takes the smallest known bound among the address space left, the cgroup limit and the
 * machine's total memory, with 0 meaning unknown throughout. scriptMemory then holds back a
 * margin. A non-zero override replaces the measurement until it is set to 0 again.
 */
#include "platform/Heap.h"

#include "platform/CgroupMemory.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <sys/resource.h>

namespace platform {

namespace {

std::atomic<std::size_t> s_overriddenRoom{0};

// The "name: N kB" field of a file in the form of /proc/meminfo or
// /proc/self/status, in bytes; 0 when it is missing or cannot be read.
std::size_t kilobyteField(const char* path, const char* name) {
  FILE* f = std::fopen(path, "re");
  if (!f)
    return 0;
  std::size_t length = std::strlen(name);
  std::size_t bytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, length) != 0 || line[length] != ':')
      continue;
    char* end = nullptr;
    // A number counts only if digits were read and " kB" follows; the bound keeps the
    // multiplication by 1024 from wrapping.
    unsigned long long kilobytes = std::strtoull(line + length + 1, &end, 10);
    if (end != line + length + 1 && std::strncmp(end, " kB", 3) == 0 &&
        kilobytes <= SIZE_MAX / 1024)
      bytes = static_cast<std::size_t>(kilobytes) * 1024;
    break;
  }
  std::fclose(f);
  return bytes;
}

// Zero is "no bound known", so lower(0, 5) is 5 while lower(5, 3) is 3; a plain minimum would let
// a missing source win.
std::size_t lower(std::size_t a, std::size_t b) { return a == 0 ? b : b == 0 ? a : a < b ? a : b; }

} // namespace

void retainFreedHeap(std::size_t bytes) {
  // Allocators other than glibc's (the sanitizers') ignore the setting.
  mallopt(M_TRIM_THRESHOLD, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
}

MemorySources processMemorySources() {
  rlimit limit;
  unsigned long long addressSpace = RLIM_INFINITY;
  if (getrlimit(RLIMIT_AS, &limit) == 0)
    addressSpace = limit.rlim_cur;
  return {addressSpace, "/proc/self/status", "/proc/self/cgroup", "/sys/fs/cgroup",
          "/proc/meminfo"};
}

std::size_t memoryRoom(const MemorySources& sources) {
  std::size_t room = 0;
  if (sources.addressSpaceLimit != RLIM_INFINITY && sources.addressSpaceLimit < SIZE_MAX) {
    std::size_t limit = static_cast<std::size_t>(sources.addressSpaceLimit);
    std::size_t mapped = kilobyteField(sources.status, "VmSize");
    // Nothing left still bounds: an allocation must fail.
    room = mapped < limit ? limit - mapped : 1;
  }
  room = lower(room, cgroupMemoryLimit(sources.cgroupFile, sources.cgroupRoot));
  return lower(room, kilobyteField(sources.meminfo, "MemTotal"));
}

std::size_t memoryRoom() {
  std::size_t overridden = s_overriddenRoom.load();
  return overridden ? overridden : memoryRoom(processMemorySources());
}

void overrideMemoryRoom(std::size_t bytes) { s_overriddenRoom.store(bytes); }

// The margin is capped at half the room. With M for SCRIPT_MARGIN_BYTES, a room of 8M loses M + 2M
// and leaves 5M, while a room of 2M would lose 1.5M, so the cap applies and leaves M.
std::size_t scriptMemory(std::size_t room) {
  if (room == 0)
    return static_cast<std::size_t>(PTRDIFF_MAX);
  std::size_t margin = SCRIPT_MARGIN_BYTES + room / 4;
  return room - (margin < room / 2 ? margin : room / 2);
}

std::size_t scriptMemory() { return scriptMemory(memoryRoom()); }

} // namespace platform
