// The list of the process's other threads: a thread shows in it while it
// runs and is gone once it was waited for, at once, however busy the
// machine (the kernel may still list its task for a moment then).
#include "platform/RunningThreads.h"
#include "platform/Thread.h"
#include "support/InChild.h"
#include "support/StopSignalMasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace platform;

namespace {

std::atomic<bool> s_release{false};

unsigned waitForRelease(void*) {
  while (!s_release.load())
    sleepMillis(1);
  return 0;
}

unsigned returnAtOnce(void*) { return 0; }

} // namespace

TEST(RunningThreads, AThreadShowsWhileItRunsAndIsGoneOnceWaitedFor) {
  const size_t alone = otherRunningThreads().size();
  EXPECT_EQ(otherRunningThreadIds().size(), alone);
  s_release = false;
  ThreadHandle* threads[3];
  for (ThreadHandle*& t : threads) {
    t = beginThread(&waitForRelease, nullptr);
    ASSERT_TRUE(t);
  }
  EXPECT_EQ(otherRunningThreads().size(), alone + 3);
  s_release = true;
  for (ThreadHandle* t : threads) {
    waitForThread(t);
    closeThreadHandle(t);
  }
  EXPECT_EQ(otherRunningThreads().size(), alone);
}

// Each of many threads that end at once is gone from the list as soon as it
// was waited for, while one that still runs beside them stays in it.
TEST(RunningThreads, EveryThreadWaitedForIsGoneAtOnceAndOneLeftStays) {
  const size_t alone = otherRunningThreads().size();
  s_release = false;
  ThreadHandle* left = beginThread(&waitForRelease, nullptr);
  ASSERT_TRUE(left);
  int shown = 0;
  for (int i = 0; i < 2000; ++i) {
    ThreadHandle* t = beginThread(&returnAtOnce, nullptr);
    ASSERT_TRUE(t);
    waitForThread(t);
    closeThreadHandle(t);
    shown += otherRunningThreads().size() != alone + 1;
  }
  EXPECT_EQ(shown, 0) << "of 2000 threads waited for, still listed";
  const std::vector<long> ids = otherRunningThreadIds();
  EXPECT_EQ(ids.size(), alone + 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<long>(gettid())), 0);
  s_release = true;
  waitForThread(left);
  closeThreadHandle(left);
  EXPECT_EQ(otherRunningThreads().size(), alone);
}

// Without /proc the system lists no thread: the lists are empty, which the
// checks of the threads' signal masks must not take for a pass. Run in a
// child that sees an empty folder in place of /proc (a mount namespace of
// its own, whose mounts reach no other process).
TEST(RunningThreads, WithoutProcNoCheckPassesOnAnEmptyList) {
  const int status = support::inChild([] {
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      _exit(77);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      _exit(77);
    EXPECT_FALSE(runningThreadsListed());
    const std::vector<std::string> found = support::threadsTakingStopSignals();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("/proc/self/task unreadable"), std::string::npos) << found[0];
  });
  if (support::exitedWith(status, 77))
    GTEST_SKIP() << "no mount namespace of its own for a child";
  EXPECT_TRUE(support::exitedWith(status, 0));
}
