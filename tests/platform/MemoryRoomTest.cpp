// The memory a process can still take, from a made-up address-space limit,
// /proc/self/status, control groups and /proc/meminfo.
#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/Heap.h"
#include "support/TempFolder.h"

namespace {

const unsigned long long NONE = RLIM_INFINITY;
const unsigned long long KB = 1024;
const unsigned long long GB = 1ull << 30;

TEST(MemoryRoom, TheLowestOfTheAddressSpaceLeftTheGroupAndTheMachine) {
  const struct {
    const char* what;
    unsigned long long addressSpace; // getrlimit's soft limit
    const char* status;              // nullptr: no file
    const char* cgroup;
    const char* memoryMax; // unified hierarchy, the group "g"
    const char* limitInBytes; // the memory controller's, the group "g"
    const char* meminfo;
    unsigned long long expected;
  } cases[] = {
      {"nothing to be told", NONE, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
      {"the machine alone", NONE, "VmSize:\t 100 kB\n", "0::/g\n", "max\n", nullptr,
       "MemTotal:       24680228 kB\nMemFree:  1 kB\n", 24680228 * KB},
      // ulimit -v 4000000 with a GL driver's 2.4 GB mapped: 1.6 GB left.
      {"the address space left under its limit", 4000000 * KB,
       "Name:\ttrebuchet\nVmPeak:\t 2500000 kB\nVmSize:\t 2400000 kB\nVmRSS:\t 90000 kB\n",
       "0::/g\n", "8589934592\n", nullptr, "MemTotal: 24680228 kB\n", 1600000 * KB},
      {"an address-space limit without the mapped size", 4 * GB, nullptr, nullptr, nullptr, nullptr,
       "MemTotal: 24680228 kB\n", 4 * GB},
      {"an address-space limit all mapped already", 1 * GB, "VmSize:\t 2097152 kB\n", nullptr,
       nullptr, nullptr, "MemTotal: 24680228 kB\n", 1},
      // The sanitizers map terabytes of shadow: no limit, nothing counts.
      {"no address-space limit, terabytes mapped", NONE, "VmSize:\t 21474836480 kB\n", nullptr,
       nullptr, nullptr, "MemTotal: 24680228 kB\n", 24680228 * KB},
      {"a unified group's limit", 64 * GB, "VmSize:\t 2400000 kB\n", "0::/g\n", "536870912\n",
       nullptr, "MemTotal: 24680228 kB\n", 536870912},
      {"a memory controller's limit", NONE, nullptr, "4:memory:/g\n", nullptr, "1073741824\n",
       "MemTotal: 24680228 kB\n", 1 * GB},
      {"a group's limit above the machine's memory", NONE, nullptr, "0::/g\n", "107374182400\n",
       nullptr, "MemTotal: 24680228 kB\n", 24680228 * KB},
      {"a meminfo without MemTotal", 8 * GB, "VmSize:\t 1048576 kB\n", nullptr, nullptr, nullptr,
       "MemFree: 5 kB\n", 7 * GB},
      {"fields that are no count of kilobytes", 8 * GB, "VmSize:\t lots kB\n", nullptr, nullptr,
       nullptr, "MemTotal: 1000 pages\nMemTotal: 5 kB\n", 8 * GB},
      {"a field name that only begins alike", NONE, nullptr, nullptr, nullptr, nullptr,
       "MemTotalx: 5 kB\nMemTotal: 7 kB\n", 7 * KB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempFolder root;
    if (c.status)
      root.write("status", c.status);
    if (c.cgroup)
      root.write("cgroup", c.cgroup);
    if (c.memoryMax)
      root.write("sys/g/memory.max", c.memoryMax);
    if (c.limitInBytes)
      root.write("sys/memory/g/memory.limit_in_bytes", c.limitInBytes);
    if (c.meminfo)
      root.write("meminfo", c.meminfo);
    std::string status = root / "status", cgroup = root / "cgroup", sys = root / "sys",
                meminfo = root / "meminfo";
    platform::MemorySources sources = {c.addressSpace, status.c_str(), cgroup.c_str(),
                                       sys.c_str(), meminfo.c_str()};
    EXPECT_EQ(platform::memoryRoom(sources), c.expected);
  }
}

// This process: no more than the machine has, no more than the address
// space its limit leaves; and the override for tests.
TEST(MemoryRoom, OfThisProcessAndOverridden) {
  unsigned long long physical =
      static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  std::size_t room = platform::memoryRoom();
  EXPECT_GT(room, 0u);
  EXPECT_LE(room, physical);
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY) {
    EXPECT_LT(room, limit.rlim_cur);
  }
  platform::overrideMemoryRoom(12345);
  EXPECT_EQ(platform::memoryRoom(), 12345u);
  platform::overrideMemoryRoom(0);
  EXPECT_EQ(platform::memoryRoom(), room);
}

} // namespace
