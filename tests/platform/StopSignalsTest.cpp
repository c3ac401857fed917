// SIGINT and SIGTERM in front of the handler in place, each case in a child
// process of its own (the handlers stay installed, a stop stays pending).
#include <gtest/gtest.h>

#include <csignal>

#include "platform/StopSignals.h"
#include "support/InChild.h"

using support::endedBy;
using support::exitedWith;
using support::inChild;

namespace {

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
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // With the default action in place: the process ends unless the stop is taken.
    int status = inChild([signal] {
      platform::setStopListener(declines);
      platform::catchStopSignals();
      std::raise(signal);
      ADD_FAILURE() << "not ended by the signal";
    });
    EXPECT_TRUE(endedBy(status, signal)) << status;

    status = inChild([signal] {
      platform::setStopListener(takes);
      platform::catchStopSignals();
      platform::catchStopSignals();
      EXPECT_FALSE(platform::stopRequested());
      std::raise(signal);
      EXPECT_EQ(s_listened, 1);
      EXPECT_TRUE(platform::stopRequested());
    });
    EXPECT_TRUE(exitedWith(status, 0)) << status;

    // A handler of the window system's is called behind ours.
    status = inChild([signal] {
      std::signal(signal, windowSystemHandler);
      platform::setStopListener(declines);
      platform::catchStopSignals();
      std::raise(signal);
      EXPECT_EQ(s_listened, 1);
      EXPECT_EQ(s_replacedCalls, 1);
    });
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

// The first stop is pending until the process ends: the second, of either
// signal, ends it with that signal's default action, whatever handled the
// first (a listener that took it, the window system's handler).
TEST(StopSignals, ASecondStopEndsTheProcess) {
  const struct {
    int first, second;
    bool windowSystem;
  } cases[] = {
      {SIGINT, SIGINT, false},  {SIGTERM, SIGTERM, false}, {SIGINT, SIGTERM, false},
      {SIGTERM, SIGINT, false}, {SIGINT, SIGINT, true},    {SIGTERM, SIGINT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second
                                    << (c.windowSystem ? " behind the window system" : ""));
    int status = inChild([&c] {
      if (c.windowSystem) {
        std::signal(SIGINT, windowSystemHandler);
        std::signal(SIGTERM, windowSystemHandler);
      }
      platform::setStopListener(takes);
      platform::catchStopSignals();
      std::raise(c.first);
      EXPECT_EQ(s_listened, 1);
      std::raise(c.second);
      ADD_FAILURE() << "not ended by the second signal";
    });
    EXPECT_TRUE(endedBy(status, c.second)) << status;
  }
}

// A signal the parent set to be ignored stays so (no stop, no listener);
// the other one still stops.
TEST(StopSignals, AnIgnoredSignalStaysIgnored) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    int other = signal == SIGINT ? SIGTERM : SIGINT;
    int status = inChild([signal, other] {
      std::signal(signal, SIG_IGN);
      platform::setStopListener(takes);
      platform::catchStopSignals();
      std::raise(signal);
      std::raise(signal);
      EXPECT_EQ(s_listened, 0);
      EXPECT_FALSE(platform::stopRequested());
      std::raise(other);
      EXPECT_EQ(s_listened, 1);
      EXPECT_TRUE(platform::stopRequested());
    });
    EXPECT_TRUE(exitedWith(status, 0)) << status;
  }
}

} // namespace
