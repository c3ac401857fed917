#ifndef LANG_THREAD_H
#define LANG_THREAD_H

#include "lang/FuncBase.h"
#include "lang/Object.h"

namespace platform {
struct ThreadHandle;
}

namespace lang {

// A thread running its own copy of a callback. An exception that leaves the
// callback ends the thread: it is logged (lang::ThreadInterruptedException is
// not) and goes no further.
class Thread : public Object {
public:
  // Clones the callback and starts the thread at once. With join set, the
  // destructor waits for the thread to end, so the owner must make the
  // callback return first. Throws lang::Exception "Creating thread failed".
  Thread(const FuncBase& callback, bool join);
  ~Thread() override;

  // Windows priority levels (platform/Thread.h); the thread starts at normal.
  int getPriority() const;
  // Best effort: a level the system does not offer is ignored.
  void setPriority(int priority);

  // Suspends the calling thread.
  static void sleep(int milliseconds);

private:
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  static unsigned run(void* callback);

  platform::ThreadHandle* handle_;
  bool join_;
};

} // namespace lang

#endif
