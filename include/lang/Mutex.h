#ifndef LANG_MUTEX_H
#define LANG_MUTEX_H

#include "lang/Object.h"
#include "lang/Ptr.h"

namespace platform {
struct MutexHandle;
}

namespace lang {

// A recursive mutual-exclusion lock: the owning thread may lock again and must
// unlock as often. Copies share one lock. When a thread ends while owning it,
// the next thread to lock it takes it over.
class Mutex {
public:
  // Throws lang::Exception "Creating mutex failed" when the system has none.
  Mutex();

  // Waits without time limit until the calling thread owns the mutex.
  void lock();
  // Takes the mutex only when that needs no waiting; true when taken.
  bool tryLock();
  // Gives up one ownership of the calling thread.
  void unlock();

  // Holds the system lock; closed when the last copy lets go.
  class MutexImpl : public Object {
  public:
    MutexImpl();
    ~MutexImpl() override;

    platform::MutexHandle* handle() const { return handle_; }

  private:
    MutexImpl(const MutexImpl&) = delete;
    MutexImpl& operator=(const MutexImpl&) = delete;

    platform::MutexHandle* handle_;
  };

private:
  Ptr<MutexImpl> impl_;
};

} // namespace lang

#endif
