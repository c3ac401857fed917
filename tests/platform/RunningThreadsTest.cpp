// The list of the process's other threads: a thread shows in it while it
// runs and is gone once it was waited for.
#include "platform/RunningThreads.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;

namespace {

std::atomic<bool> s_release{false};

unsigned waitForRelease(void*) {
  while (!s_release.load())
    sleepMillis(1);
  return 0;
}

} // namespace

TEST(RunningThreads, AThreadShowsWhileItRunsAndIsGoneOnceWaitedFor) {
  const size_t alone = otherRunningThreads().size();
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
