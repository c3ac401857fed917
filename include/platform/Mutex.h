#ifndef PLATFORM_MUTEX_H
#define PLATFORM_MUTEX_H

namespace platform {

// An unnamed kernel mutex: recursive (the owner may lock again and must unlock
// as often), and abandonment-safe (when the owning thread ends while holding
// it, the next locker takes it over instead of waiting for ever).
struct MutexHandle;

// A new mutex, not owned; null when the system refuses one.
MutexHandle* createMutex();
// Releases the mutex's resources. The calling thread's own ownership is given
// up first; a mutex still owned by another running thread is left allocated,
// since that thread may yet release it. Null is ignored.
void closeMutex(MutexHandle* mutex);

// Waits without time limit until the calling thread owns the mutex.
void lockMutex(MutexHandle* mutex);
// Takes the mutex only when it is free (or abandoned) at once; never blocks.
bool tryLockMutex(MutexHandle* mutex);
// Gives up one ownership of the calling thread; does nothing for a thread
// that does not own the mutex.
void unlockMutex(MutexHandle* mutex);

} // namespace platform

#endif
