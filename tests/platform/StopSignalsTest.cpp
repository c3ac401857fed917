// SIGINT and SIGTERM in front of the handler in place, each case in a child
// process of its own (the handlers stay installed).
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/StopSignals.h"

namespace {

// The wait status of a child that runs body and exits with 0.
int inChild(const std::function<void()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

volatile sig_atomic_t s_listened = 0;
volatile sig_atomic_t s_replacedCalls = 0;

bool takes() {
  ++s_listened;
  return true;
}

bool declines() {
  ++s_listened;
  return false;
}

// Puts itself back on each call, as SDL's handler does.
void windowSystemHandler(int signal) {
  std::signal(signal, windowSystemHandler);
  ++s_replacedCalls;
}

TEST(StopSignals, TheHandlerInPlaceActsAsBefore) {
  // With the default action in place: the process ends unless the stop is taken.
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    int status = inChild([signal] {
      platform::setStopListener(declines);
      platform::catchStopSignals();
      std::raise(signal);
      ::_exit(3);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

    status = inChild([signal] {
      platform::setStopListener(takes);
      platform::catchStopSignals();
      platform::catchStopSignals();
      if (platform::stopRequested())
        ::_exit(4);
      std::raise(signal);
      std::raise(signal);
      ::_exit(s_listened == 2 && platform::stopRequested() ? 0 : 5);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // A handler of the window system's stays called, every time, behind ours.
  int status = inChild([] {
    std::signal(SIGTERM, windowSystemHandler);
    platform::setStopListener(declines);
    platform::catchStopSignals();
    for (int i = 0; i < 3; ++i)
      std::raise(SIGTERM);
    ::_exit(s_listened == 3 && s_replacedCalls == 3 ? 0 : 6);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // An ignored signal stays ignored.
  status = inChild([] {
    std::signal(SIGINT, SIG_IGN);
    platform::setStopListener(declines);
    platform::catchStopSignals();
    std::raise(SIGINT);
    ::_exit(s_listened == 1 ? 0 : 7);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
