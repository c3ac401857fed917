#ifndef SUPPORT_INCHILD_H
#define SUPPORT_INCHILD_H

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// The wait status of a child process that runs body and ends with 0, or
// with 1 when a check of body (EXPECT_...) failed, which it prints. An
// alarm ends a child that still runs after seconds (SIGALRM): a cap for a
// hang, far past what a loaded machine takes.
inline int inChild(const std::function<void()>& body, unsigned seconds = WAIT_SECONDS) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child < 0)
    return -1;
  if (child == 0) {
    ::alarm(seconds);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// Whether status is that of a child that ended with code.
inline bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Whether status is that of a child that the signal ended.
inline bool endedBy(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

// Sends signal to the process in millis milliseconds (a one-shot timer).
inline void signalIn(int signal, int millis) {
  sigevent event = {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = signal;
  timer_t timer;
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
  itimerspec when = {};
  when.it_value.tv_sec = millis / 1000;
  when.it_value.tv_nsec = (millis % 1000) * 1000000L;
  ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);
}

} // namespace support

#endif
