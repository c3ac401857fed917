#include "lang/Exception.h"
#include "lang/Func1.h"
#include "lang/Mutex.h"
#include "lang/MutexLock.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "lang/ThreadInterruptedException.h"
#include "platform/RunningThreads.h"
#include "platform/Thread.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/StopSignalMasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using lang::Func1;
using lang::FuncBase;
using lang::Mutex;
using lang::MutexLock;
using lang::Ptr;
using lang::Thread;

namespace {

// A callback that counts its live copies and waits, when asked, until the
// gate opens; the test waits for the copies to go with waitUntilGone.
class Probe : public FuncBase {
public:
  struct Shared {
    std::mutex guard;
    std::condition_variable changed;
    int live = 0;
    int calls = 0;
    bool gateOpen = true;
    std::thread::id ranOn;
  };

  explicit Probe(Shared* s) : s_(s) { adjust(+1); }
  Probe(const Probe& other) : FuncBase(other), s_(other.s_) { adjust(+1); }
  ~Probe() override { adjust(-1); }

  void call() override {
    std::unique_lock<std::mutex> lock(s_->guard);
    ++s_->calls;
    s_->ranOn = std::this_thread::get_id();
    s_->changed.notify_all();
    s_->changed.wait(lock, [&] { return s_->gateOpen; });
  }
  FuncBase* clone() const override { return new Probe(*this); }

  static void waitForLive(Shared* s, int live) {
    std::unique_lock<std::mutex> lock(s->guard);
    s->changed.wait(lock, [&] { return s->live == live; });
  }
  static void waitForCall(Shared* s) {
    std::unique_lock<std::mutex> lock(s->guard);
    s->changed.wait(lock, [&] { return s->calls > 0; });
  }
  static void openGate(Shared* s) {
    std::lock_guard<std::mutex> lock(s->guard);
    s->gateOpen = true;
    s->changed.notify_all();
  }

private:
  void adjust(int d) {
    std::lock_guard<std::mutex> lock(s_->guard);
    s_->live += d;
    s_->changed.notify_all();
  }

  Shared* s_;
};

// Waits until no more threads run than before. A thread that was not joined
// still runs a moment after its callback's copy is gone; left so at the end
// of a test, it ends while the process exits, beside the exit handlers and
// the leak check.
void waitForThreadsBack(size_t before) {
  EXPECT_TRUE(support::eventually(
      [&] { return platform::otherRunningThreadIds().size() <= before; }))
      << "a thread that was not joined still runs";
}

} // namespace

TEST(ThreadTest, JoiningThreadRunsItsOwnCopyAndIsWaitedFor) {
  Probe::Shared s;
  {
    Probe probe(&s);
    Ptr<Thread> t = new Thread(probe, true);
    t.reset(); // waits for the thread
    EXPECT_EQ(s.calls, 1);
    EXPECT_NE(s.ranOn, std::this_thread::get_id());
    EXPECT_EQ(s.live, 1); // the thread freed its copy; only probe is left
  }
  EXPECT_EQ(s.live, 0);
}

// The stop signals reach the main thread only: every thread the engine
// starts blocks them from its first instruction, and the creator's mask
// stays as it was.
TEST(ThreadTest, ThreadsStartWithTheStopSignalsBlocked) {
  ASSERT_FALSE(support::callerBlocks(SIGINT));
  ASSERT_FALSE(support::callerBlocks(SIGTERM));
  const size_t before = platform::otherRunningThreadIds().size();
  Probe::Shared s;
  s.gateOpen = false;
  {
    Probe probe(&s);
    Ptr<Thread> joining = new Thread(probe, true);
    Ptr<Thread> other = new Thread(probe, false);
    Probe::waitForCall(&s);
    EXPECT_EQ(support::threadsTakingStopSignals(), std::vector<std::string>());
    EXPECT_FALSE(support::callerBlocks(SIGINT));
    EXPECT_FALSE(support::callerBlocks(SIGTERM));
    Probe::openGate(&s);
  }
  Probe::waitForLive(&s, 0);
  waitForThreadsBack(before);
}

TEST(ThreadTest, NonJoiningThreadOutlivesItsObject) {
  const size_t before = platform::otherRunningThreadIds().size();
  Probe::Shared s;
  s.gateOpen = false;
  {
    Probe probe(&s);
    Ptr<Thread> t = new Thread(probe, false);
    Probe::waitForCall(&s);
    t.reset(); // returns while the callback still waits
  }
  EXPECT_EQ(s.live, 1); // the thread's copy
  Probe::openGate(&s);
  Probe::waitForLive(&s, 0);
  EXPECT_EQ(s.calls, 1);
  waitForThreadsBack(before);
}

namespace {

// Thread bodies that end by an exception.
struct Thrower {
  bool finished = false;

  void engineException() {
    lang::throwException(lang::Exception(lang::Format("device {0} lost", 2)));
    finished = true;
  }
  void interrupted() {
    throw lang::ThreadInterruptedException(lang::Format("stop now"));
    finished = true;
  }
  void standardException() {
    throw std::runtime_error("not ours");
    finished = true;
  }
  void other() {
    throw 7;
    finished = true;
  }
};

} // namespace

TEST(ThreadTest, ExceptionEndsOnlyItsThreadAndIsLogged) {
  struct Case {
    void (Thrower::*body)();
    const char* logged; // null: ends quietly
  } const cases[] = {
      {&Thrower::engineException, "Thread ended by exception: device 2 lost\n"},
      {&Thrower::interrupted, nullptr},
      {&Thrower::standardException, "Thread ended by exception: unknown exception\n"},
      {&Thrower::other, "Thread ended by exception: unknown exception\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged ? c.logged : "quiet");
    support::LogCapture log;
    Thrower thrower;
    Ptr<Thread> t = new Thread(Func1(c.body, &thrower), true);
    t.reset(); // returns once the thread has ended
    EXPECT_FALSE(thrower.finished);
    EXPECT_EQ(log.countContaining("Thread ended"), c.logged ? 1 : 0) << log.text();
    if (c.logged) {
      EXPECT_EQ(log.count(c.logged), 1) << log.text();
    }
  }
}

TEST(ThreadTest, CreationFailureThrowsAndLeavesNothing) {
  Probe::Shared s;
  Probe probe(&s);
  support::LogCapture log;
  platform::failNextThreadCreations(1);
  try {
    Thread t(probe, true);
    ADD_FAILURE() << "no exception";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(e.getMessageText(), "Creating thread failed");
  }
  EXPECT_EQ(s.live, 1);
  EXPECT_EQ(s.calls, 0);
  Ptr<Thread> next = new Thread(probe, true); // the next creation works
  next.reset();
  EXPECT_EQ(s.calls, 1);
}

TEST(ThreadTest, PriorityIsRecordedAsSet) {
  Probe::Shared s;
  s.gateOpen = false;
  Probe probe(&s);
  Ptr<Thread> t = new Thread(probe, true);
  EXPECT_EQ(t->getPriority(), platform::THREAD_PRIORITY_NORMAL);
  // Raising one level at a time, as the audio output does, up to the highest
  // ordinary level; the next step is no level and is ignored.
  const int expected[] = {platform::THREAD_PRIORITY_ABOVE_NORMAL, platform::THREAD_PRIORITY_HIGHEST,
                          platform::THREAD_PRIORITY_HIGHEST};
  for (int want : expected) {
    t->setPriority(t->getPriority() + 1);
    EXPECT_EQ(t->getPriority(), want);
  }
  for (int level : {platform::THREAD_PRIORITY_IDLE, platform::THREAD_PRIORITY_TIME_CRITICAL,
                    platform::THREAD_PRIORITY_LOWEST, platform::THREAD_PRIORITY_NORMAL}) {
    t->setPriority(level);
    EXPECT_EQ(t->getPriority(), level);
  }
  Probe::openGate(&s);
  t.reset();
  EXPECT_EQ(s.calls, 1);
}

namespace {

// The audio capture's shutdown: the creating thread holds the stop mutex for
// the thread's whole life; the thread holds the alive mutex while it polls,
// and the creator's lock of the alive mutex waits until the thread has left.
class Poller {
public:
  explicit Poller(bool failInLoop) : failInLoop_(failInLoop) {}

  void run() {
    alive_.lock();
    while (!stop_.tryLock()) {
      ++rounds_;
      if (failInLoop_)
        throw lang::Exception(lang::Format("capture failed"));
      Thread::sleep(0);
    }
    stop_.unlock();
    alive_.unlock();
  }

  Mutex stop_;
  Mutex alive_;
  std::atomic<int> rounds_{0};

private:
  bool failInLoop_;
};

} // namespace

TEST(ThreadTest, StopMutexHeldByCreatorEndsPollingThread) {
  for (bool failInLoop : {false, true}) {
    SCOPED_TRACE(failInLoop ? "thread ends by exception holding the alive mutex" : "normal end");
    support::LogCapture log;
    Poller poller(failInLoop);
    poller.stop_.lock();
    Ptr<Thread> t = new Thread(Func1(&Poller::run, &poller), true);
    while (poller.rounds_ == 0) // the thread holds the alive mutex
      Thread::sleep(0);
    if (!failInLoop)
      poller.stop_.unlock();
    poller.alive_.lock(); // the thread has left its loop, or ended
    t.reset();
    poller.alive_.unlock();
    if (failInLoop) {
      EXPECT_EQ(poller.rounds_, 1);
      EXPECT_EQ(log.count("Thread ended by exception: capture failed\n"), 1);
      poller.stop_.unlock();
    }
  }
}

namespace {

struct SelfDrop {
  Mutex handOver;
  Ptr<Thread> thread;
  Mutex done;

  void run() {
    done.lock();
    {
      MutexLock lock(&handOver);
      thread.reset(); // the last reference: the thread's own object goes
    }
    done.unlock();
  }
};

} // namespace

TEST(ThreadTest, JoiningThreadMayDropItsOwnLastReference) {
  SelfDrop drop;
  drop.handOver.lock();
  drop.thread = new Thread(Func1(&SelfDrop::run, &drop), true);
  drop.handOver.unlock();
  // The thread holds `done` until its callback has returned.
  while (true) {
    {
      MutexLock lock(&drop.handOver);
      if (!drop.thread)
        break;
    }
    Thread::sleep(0);
  }
  drop.done.lock();
  drop.done.unlock();
  SUCCEED();
}
