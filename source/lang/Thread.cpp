/*
 * Runs a copy of a callback on a platform thread. The constructor starts the thread at once in
 * run, which calls the copy, logs an exception that ends it, and deletes the copy. The destructor
 * waits for the thread only if join was asked for, then closes the handle.
 */
#include "lang/Thread.h"

#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/ThreadInterruptedException.h"
#include "platform/Thread.h"

namespace lang {

Thread::Thread(const FuncBase& callback, bool join) : handle_(nullptr), join_(join) {
  // The clone belongs to the new thread, which deletes it when done.
  FuncBase* body = callback.clone();
  handle_ = platform::beginThread(&Thread::run, body);
  if (!handle_) {
    // No thread started, so run will not delete the clone.
    delete body;
    throwException(Exception(Format("Creating thread failed")));
  }
}

Thread::~Thread() {
  // Without join the thread may outlive this object; run touches only the clone.
  if (join_)
    platform::waitForThread(handle_);
  platform::closeThreadHandle(handle_);
}

int Thread::getPriority() const { return platform::getThreadPriority(handle_); }

void Thread::setPriority(int priority) { platform::setThreadPriority(handle_, priority); }

void Thread::sleep(int milliseconds) { platform::sleepMillis(milliseconds); }

// Logs what ended a thread; must not throw itself.
static void logEnd(const Throwable* cause) {
  try {
    if (cause)
      debugNotice("Thread ended by exception: %s\n", cause->getMessageText().c_str());
    else
      debugNotice("Thread ended by exception: unknown exception\n");
  } catch (...) {
  }
}

// An interruption ends the thread without a log line. Exceptions from the callback are caught
// here, so the delete below is reached.
unsigned Thread::run(void* callback) {
  FuncBase* body = static_cast<FuncBase*>(callback);
  try {
    body->call();
  } catch (const ThreadInterruptedException&) {
  } catch (const Throwable& e) {
    logEnd(&e);
  } catch (...) {
    logEnd(nullptr);
  }
  delete body;
  return 0;
}

} // namespace lang
