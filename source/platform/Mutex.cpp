#include "platform/Mutex.h"

#include <atomic>
#include <errno.h>
#include <new>
#include <pthread.h>

namespace platform {

// A robust recursive pthread mutex: robustness turns the end of an owning
// thread into EOWNERDEAD for the next locker, which then marks the mutex
// consistent and owns it, as a kernel mutex passes an abandoned one on.
// owner and depth are written only by the thread that holds the mutex; they
// let unlock and close act on exactly this thread's ownerships.
struct MutexHandle {
  pthread_mutex_t mutex;
  std::atomic<pthread_t> owner{0}; // 0 when free; may name a thread that has ended
  unsigned depth = 0;              // the owner's lock count
};

static bool ownedByCaller(const MutexHandle* m) {
  pthread_t owner = m->owner.load(std::memory_order_relaxed);
  return owner != 0 && pthread_equal(owner, pthread_self());
}

// Records ownership after a lock or try-lock result; false when the mutex is
// held by another running thread (or cannot be counted once more).
static bool acquired(MutexHandle* m, int rc) {
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&m->mutex);
    m->depth = 0; // the dead owner's count went with it
    rc = 0;
  }
  if (rc != 0)
    return false;
  m->owner.store(pthread_self(), std::memory_order_relaxed);
  ++m->depth;
  return true;
}

static void release(MutexHandle* m) {
  if (--m->depth == 0)
    m->owner.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(&m->mutex);
}

MutexHandle* createMutex() {
  MutexHandle* m = new (std::nothrow) MutexHandle;
  if (!m)
    return nullptr;
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) {
    delete m;
    return nullptr;
  }
  int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (rc == 0)
    rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  if (rc == 0)
    rc = pthread_mutex_init(&m->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) {
    delete m;
    return nullptr;
  }
  return m;
}

void closeMutex(MutexHandle* m) {
  if (!m)
    return;
  // A robust mutex stays linked into its owner's list of held mutexes until
  // it is unlocked, so it may only be freed once nobody holds it.
  int rc = pthread_mutex_trylock(&m->mutex);
  if (rc == EBUSY)
    return;
  if (acquired(m, rc) || ownedByCaller(m)) {
    while (m->depth > 0)
      release(m);
  }
  pthread_mutex_destroy(&m->mutex);
  delete m;
}

void lockMutex(MutexHandle* m) {
  if (m)
    acquired(m, pthread_mutex_lock(&m->mutex));
}

bool tryLockMutex(MutexHandle* m) {
  return m && acquired(m, pthread_mutex_trylock(&m->mutex));
}

void unlockMutex(MutexHandle* m) {
  if (m && ownedByCaller(m))
    release(m);
}

} // namespace platform
