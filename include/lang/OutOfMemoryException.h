#ifndef LANG_OUTOFMEMORYEXCEPTION_H
#define LANG_OUTOFMEMORYEXCEPTION_H

#include "lang/Exception.h"

namespace lang {

// A failed allocation; empty message, and constructing it logs nothing.
class OutOfMemoryException : public Exception {
public:
  OutOfMemoryException() : Exception(Format(), Silent()) {}
  OutOfMemoryException(const Format& message) : Exception(message, Silent()) {}
};

[[noreturn]] void throwOutOfMemory();

} // namespace lang

#endif
