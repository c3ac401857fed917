#include "platform/Thread.h"

#include "platform/StopSignals.h"

#include <atomic>
#include <errno.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace platform {

// Shared by the creator's handle and the running thread; the last of the two
// to let go frees it.
struct ThreadHandle {
  pthread_t thread;
  ThreadEntry entry;
  void* argument;
  std::atomic<int> references{2};
  bool waited = false; // joined: the creator's side only

  std::mutex guard; // over the two fields below
  pid_t tid = 0;    // the kernel's thread id while the thread runs, else 0
  int priority = THREAD_PRIORITY_NORMAL;
};

static std::atomic<int> s_failCreations{0};

static void release(ThreadHandle* h) {
  if (h->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete h;
}

// Nice value standing in for a priority level.
static int niceValue(int priority) {
  switch (priority) {
  case THREAD_PRIORITY_IDLE: return 19;
  case THREAD_PRIORITY_LOWEST: return 10;
  case THREAD_PRIORITY_BELOW_NORMAL: return 5;
  case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
  case THREAD_PRIORITY_HIGHEST: return -10;
  case THREAD_PRIORITY_TIME_CRITICAL: return -20;
  default: return 0;
  }
}

// Best effort: raising needs a privilege the process may lack.
static void applyPriority(pid_t tid, int priority) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceValue(priority));
}

static void* threadMain(void* argument) {
  ThreadHandle* h = static_cast<ThreadHandle*>(argument);
  {
    std::lock_guard<std::mutex> lock(h->guard);
    h->tid = gettid();
    if (h->priority != THREAD_PRIORITY_NORMAL)
      applyPriority(h->tid, h->priority);
  }
  h->entry(h->argument);
  {
    // The id may be reused by another thread once this one is gone.
    std::lock_guard<std::mutex> lock(h->guard);
    h->tid = 0;
  }
  release(h);
  return nullptr;
}

ThreadHandle* beginThread(ThreadEntry entry, void* argument) {
  int fail = s_failCreations.load();
  while (fail > 0) {
    if (s_failCreations.compare_exchange_weak(fail, fail - 1))
      return nullptr;
  }
  ThreadHandle* h = new (std::nothrow) ThreadHandle;
  if (!h)
    return nullptr;
  h->entry = entry;
  h->argument = argument;
  int created;
  {
    // The new thread inherits the mask: a stop signal reaches the main thread.
    StopSignalsBlocked blocked;
    created = pthread_create(&h->thread, nullptr, threadMain, h);
  }
  if (created != 0) {
    delete h;
    return nullptr;
  }
  return h;
}

void waitForThread(ThreadHandle* h) {
  if (!h || h->waited || pthread_equal(h->thread, pthread_self()))
    return;
  if (pthread_join(h->thread, nullptr) == 0)
    h->waited = true;
}

void closeThreadHandle(ThreadHandle* h) {
  if (!h)
    return;
  if (!h->waited)
    pthread_detach(h->thread);
  release(h);
}

int getThreadPriority(ThreadHandle* h) {
  if (!h)
    return THREAD_PRIORITY_NORMAL;
  std::lock_guard<std::mutex> lock(h->guard);
  return h->priority;
}

bool setThreadPriority(ThreadHandle* h, int priority) {
  if (!h)
    return false;
  switch (priority) {
  case THREAD_PRIORITY_IDLE:
  case THREAD_PRIORITY_LOWEST:
  case THREAD_PRIORITY_BELOW_NORMAL:
  case THREAD_PRIORITY_NORMAL:
  case THREAD_PRIORITY_ABOVE_NORMAL:
  case THREAD_PRIORITY_HIGHEST:
  case THREAD_PRIORITY_TIME_CRITICAL:
    break;
  default:
    return false;
  }
  std::lock_guard<std::mutex> lock(h->guard);
  h->priority = priority;
  // Before the thread runs it applies the level itself.
  if (h->tid != 0)
    applyPriority(h->tid, priority);
  return true;
}

void sleepMillis(int milliseconds) {
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

void failNextThreadCreations(int count) { s_failCreations.store(count > 0 ? count : 0); }

} // namespace platform
