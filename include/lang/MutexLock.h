#ifndef LANG_MUTEXLOCK_H
#define LANG_MUTEXLOCK_H

#include "lang/Mutex.h"

namespace lang {

// Owns a mutex for one scope: locks on construction, unlocks on destruction,
// also when an exception leaves the scope.
class MutexLock {
public:
  explicit MutexLock(Mutex* mutex) : mutex_(mutex) { mutex_->lock(); }
  ~MutexLock() { mutex_->unlock(); }

private:
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  Mutex* mutex_;
};

} // namespace lang

#endif
