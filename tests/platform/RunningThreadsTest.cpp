// The list of the process's other threads: a thread shows in it while it
// runs and is gone once it was waited for, at once, however busy the
// machine (the kernel may still list its task for a moment then).
#include "platform/RunningThreads.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
