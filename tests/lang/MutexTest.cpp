#include "lang/Mutex.h"
#include "lang/MutexLock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using lang::Mutex;
using lang::MutexLock;

namespace {

// Whether another thread could take the mutex at this moment (it gives it
// back at once).
bool freeForOthers(Mutex m) {
  bool taken = false;
  std::thread other([&] {
    taken = m.tryLock();
    if (taken)
      m.unlock();
  });
  other.join();
  return taken;
}

} // namespace

TEST(MutexTest, OwnerLocksRecursivelyAndUnlocksAsOften) {
  Mutex m;
  EXPECT_TRUE(freeForOthers(m));
  m.lock();
  EXPECT_TRUE(m.tryLock());
  m.lock();
  for (int held = 3; held > 0; --held) {
    EXPECT_FALSE(freeForOthers(m)) << held << " ownerships left";
    m.unlock();
  }
  EXPECT_TRUE(freeForOthers(m));
}

TEST(MutexTest, TryLockFailsAtOnceWhileAnotherThreadOwns) {
  Mutex m;
  Mutex copy = m; // copies share the lock
  m.lock();
  bool taken = true;
  std::thread other([&] { taken = copy.tryLock(); });
  other.join();
  EXPECT_FALSE(taken);
  m.unlock();
  EXPECT_TRUE(freeForOthers(copy));
}

TEST(MutexTest, UnlockByNonOwnerChangesNothing) {
  Mutex m;
  m.lock();
  std::thread other([&] { m.unlock(); });
  other.join();
  EXPECT_FALSE(freeForOthers(m));
  m.unlock();
  m.unlock(); // not owned any more: ignored
  EXPECT_TRUE(freeForOthers(m));
}

// A thread that ends while owning the mutex hands it to the next locker, who
// then owns it once, however often the dead thread had locked it.
TEST(MutexTest, AbandonedMutexPassesToNextLocker) {
  for (bool useTryLock : {false, true}) {
    SCOPED_TRACE(useTryLock ? "tryLock" : "lock");
    Mutex m;
    std::thread owner([&] {
      m.lock();
      m.lock();
    });
    owner.join();
    if (useTryLock)
      EXPECT_TRUE(m.tryLock());
    else
      m.lock(); // would wait for ever without the hand-over
    EXPECT_FALSE(freeForOthers(m));
    m.lock(); // still recursive after the hand-over
    m.unlock();
    EXPECT_FALSE(freeForOthers(m));
    m.unlock();
    EXPECT_TRUE(freeForOthers(m));
  }
}

TEST(MutexTest, LockExcludesOtherThreads) {
  Mutex m;
  int counter = 0;
  const int threads = 4, rounds = 2000;
  {
    std::thread workers[threads];
    for (std::thread& w : workers)
      w = std::thread([&] {
        for (int i = 0; i < rounds; ++i) {
          MutexLock lock(&m);
          int seen = counter;
          std::this_thread::yield();
          counter = seen + 1;
          if (i % 4096 == 0)
            std::this_thread::yield();
        }
      });
    for (std::thread& w : workers)
      w.join();
  }
  EXPECT_EQ(counter, threads * rounds);
}

TEST(MutexTest, MutexLockUnlocksWhenScopeIsLeft) {
  Mutex m;
  {
    MutexLock lock(&m);
    EXPECT_FALSE(freeForOthers(m));
  }
  EXPECT_TRUE(freeForOthers(m));
  try {
    MutexLock outer(&m);
    MutexLock inner(&m);
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(freeForOthers(m));
}

// Dropping the last copy while owning it must release it cleanly, so that the
// thread can go on using other mutexes and end without trouble.
TEST(MutexTest, LastCopyMayBeDroppedByItsOwner) {
  std::thread t([] {
    for (int i = 0; i < 100; ++i) {
      Mutex dropped;
      dropped.lock();
      dropped.lock();
      Mutex kept;
      kept.lock();
      kept.unlock();
    }
    Mutex held;
    held.lock();
  });
  t.join();
  SUCCEED();
}
