#ifndef LANG_THREADINTERRUPTEDEXCEPTION_H
#define LANG_THREADINTERRUPTEDEXCEPTION_H

#include "lang/Exception.h"

namespace lang {

// Thrown by a thread's callback to end its thread quietly.
class ThreadInterruptedException : public Exception {
public:
  ThreadInterruptedException() {}
  ThreadInterruptedException(const Format& message) : Exception(message) {}
};

} // namespace lang

#endif
