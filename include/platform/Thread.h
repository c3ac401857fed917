#ifndef PLATFORM_THREAD_H
#define PLATFORM_THREAD_H

namespace platform {

// A started thread, held by its creator until closeThreadHandle.
struct ThreadHandle;

// Body of a new thread; its result is the thread's exit code.
typedef unsigned (*ThreadEntry)(void* argument);

// The Windows thread priority levels, relative to the process.
enum {
  THREAD_PRIORITY_IDLE = -15,
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_BELOW_NORMAL = -1,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_ABOVE_NORMAL = 1,
  THREAD_PRIORITY_HIGHEST = 2,
  THREAD_PRIORITY_TIME_CRITICAL = 15
};

// Starts entry(argument) on a new thread at once, with the default stack,
// normal priority and SIGINT and SIGTERM blocked (StopSignals.h); null when the system cannot create a thread (nothing is
// then left allocated, and entry never runs).
ThreadHandle* beginThread(ThreadEntry entry, void* argument);

// Waits without time limit until the thread has ended. Returns at once when
// it was already waited for, and when called on the thread itself (which
// would otherwise wait for ever). Null is ignored.
void waitForThread(ThreadHandle* thread);

// Gives up the handle. A thread still running goes on and frees its own
// resources when it ends. Null is ignored.
void closeThreadHandle(ThreadHandle* thread);

// The priority level last set (THREAD_PRIORITY_NORMAL at start).
int getThreadPriority(ThreadHandle* thread);

// Records one of the levels above; false (and no change) for any other value.
// The system's scheduling of the thread follows the level as far as it lets
// the process; a refusal there is not an error.
bool setThreadPriority(ThreadHandle* thread, int priority);

// Suspends the calling thread for at least that many milliseconds; 0 or less
// only yields the processor.
void sleepMillis(int milliseconds);

// For tests: the next count calls of beginThread fail as when the system is
// out of threads.
void failNextThreadCreations(int count);

} // namespace platform

#endif
