// The memory limit of the process's control groups, read from a made-up
// /sys/fs/cgroup and /proc/self/cgroup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CgroupMemory.h"
#include "support/TempFolder.h"

namespace {

// One made-up limit file and its text. The path is relative because the test puts "sys/" in front
// of it.
struct Limit {
  const char* file; // under the root
  const char* value;
};

// An expected 0 means that no limit was found. In the case of the parent's lower limit, /a/b has
// 400000000, /a 300000000 and the root 500000000, so the lowest, 300000000, is the answer although
// the process sits in /a/b. The v1 unlimited count is passed on as it stands, not turned into 0.
TEST(CgroupMemory, TheLowestLimitOfTheGroupAndTheGroupsAboveIt) {
  const struct {
    const char* what;
    const char* cgroup;
    std::vector<Limit> limits;
    std::size_t expected;
  } cases[] = {
      {"unified, the group's own", "0::/user.slice/app\n",
       {{"user.slice/app/memory.max", "268435456\n"}, {"user.slice/memory.max", "max\n"}},
       268435456},
      {"unified, a parent's lower", "0::/a/b\n",
       {{"a/b/memory.max", "400000000\n"}, {"a/memory.max", "300000000\n"},
        {"memory.max", "500000000\n"}},
       300000000},
      {"unified, no limit", "0::/a\n", {{"a/memory.max", "max\n"}}, 0},
      // A container shows its own groups from "/" and reads its limit at the root.
      {"unified, a group not to be found", "0::/elsewhere/x\n", {{"memory.max", "1073741824\n"}},
       1073741824},
      {"v1, the memory controller's", "4:memory:/docker/1\n3:cpu:/docker/1\n",
       {{"memory/docker/1/memory.limit_in_bytes", "536870912\n"},
        {"cpu/docker/1/memory.limit_in_bytes", "1\n"}},
       536870912},
      {"v1, joined controllers", "7:cpuacct,memory:/g\n",
       {{"memory/g/memory.limit_in_bytes", "123456789\n"}}, 123456789},
      {"v1 unlimited: the kernel's largest count", "4:memory:/\n",
       {{"memory/memory.limit_in_bytes", "9223372036854771712\n"}}, 9223372036854771712ull},
      {"both: the lower", "4:memory:/g\n0::/g\n",
       {{"memory/g/memory.limit_in_bytes", "700000000\n"}, {"g/memory.max", "600000000\n"}},
       600000000},
      {"a controller that only looks alike", "4:memoryx:/g\n",
       {{"memory/g/memory.limit_in_bytes", "1000\n"}}, 0},
      {"text that is no number", "0::/g\n", {{"g/memory.max", "-5\n"}, {"memory.max", "12ab\n"}},
       0},
  };
  // Each case gets a fresh folder, so a limit file of one case can't lower the answer of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempFolder root;
    root.write("proc-self-cgroup", c.cgroup);
    for (const Limit& l : c.limits)
      root.write(std::string("sys/") + l.file, l.value);
    EXPECT_EQ(platform::cgroupMemoryLimit((root / "proc-self-cgroup").c_str(),
                                          (root / "sys").c_str()),
              c.expected);
  }
  // Without a readable list of groups the answer is 0, whatever the machine's real hierarchy,
  // named here as the root, holds.
  EXPECT_EQ(platform::cgroupMemoryLimit("/nonexistent/cgroup", "/sys/fs/cgroup"), 0u);
}

} // namespace
