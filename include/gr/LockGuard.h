#ifndef GR_LOCKGUARD_H
#define GR_LOCKGUARD_H

#include "gr/ContextObject.h"
#include "lang/Ptr.h"

namespace gr {

// Locks a context object for its own lifetime: unlock runs when the guard goes
// out of scope, also while an exception unwinds.
class LockGuard {
public:
  LockGuard(ContextObject* object, int flags) : object_(object) {
    if (object_)
      object_->lock(flags);
  }
  ~LockGuard() {
    if (object_)
      object_->unlock();
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

private:
  lang::Ptr<ContextObject> object_;
};

} // namespace gr

#endif
