#ifndef SUPPORT_KILLEDSAVES_H
#define SUPPORT_KILLEDSAVES_H

#include <gtest/gtest.h>

#include "Eventually.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// The time that killSaves may take: a cap for a hang only, within
// CTest's 300 s for a test.
const int KILLS_HANG_SECONDS = 2 * WAIT_SECONDS;

// How killSaves times its kills.
struct KillPlan {
  int landed;             // kills that land in a save wanted
  int times;              // kills at most
  bool afterFirstSave;    // the delay counts from the child's first save, else from its start
  int maxDelayMicros;     // the kill comes a random 0 to this many microseconds later
  unsigned seed;
};

// What killSaves did.
struct Kills {
  int kills = 0;          // children killed
  int landed = 0;         // of which inSave told that the kill cut a save short
};

// Forks a child that calls save(i) for i = n, n + 1, ... (n the number of
// the kill) until it is killed with SIGKILL at a random moment, then calls
// check(n) in the test and inSave() for whether the kill cut a save short
// (it left the save's temporary); again until plan.landed kills did, or
// plan.times kills were made, or a check fails. A save that returns false
// or throws ends the child with 2, a failure. Counts of kills end it; a
// time only for a hang (KILLS_HANG_SECONDS, far above what any machine
// takes), and the wait for the child's first save ends on its byte.
template <class Save, class Check, class InSave>
Kills killSaves(const KillPlan& plan, Save save, Check check, InSave inSave) {
  std::mt19937 random(plan.seed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(KILLS_HANG_SECONDS);
  Kills done;
  while (done.landed < plan.landed && done.kills < plan.times) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the kills hung: " << done.kills << " in " << KILLS_HANG_SECONDS << " s";
      break;
    }
    const int kills = done.kills;
    int signal[2];
    EXPECT_EQ(pipe(signal), 0);
    pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child < 0)
      break;
    if (child == 0) {
      close(signal[0]);
      if (!plan.afterFirstSave && write(signal[1], "s", 1) != 1)
        _exit(1);
      for (int i = kills;; ++i) {
        bool saved = false;
        try {
          saved = save(i);
        } catch (...) {
        }
        if (!saved)
          _exit(2);
        // One byte per save: the parent waits for the first.
        if (plan.afterFirstSave && write(signal[1], "s", 1) != 1)
          _exit(1);
      }
    }
    close(signal[1]);
    pollfd started = {signal[0], POLLIN, 0};
    EXPECT_EQ(poll(&started, 1, WAIT_SECONDS * 1000), 1) << "the child began no save";
    usleep(useconds_t(std::uniform_int_distribution<int>(0, plan.maxDelayMicros)(random)));
    kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    ++done.kills;
    close(signal[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    check(kills);
    if (::testing::Test::HasFailure())
      break;
    done.landed += inSave();
  }
  return done;
}

} // namespace support

#endif
