#ifndef LANG_EXCEPTION_H
#define LANG_EXCEPTION_H

#include "lang/Throwable.h"

namespace lang {

// General failure.
class Exception : public Throwable {
public:
  Exception() {}
  Exception(const Format& message) : Throwable(message) {}

protected:
  Exception(const Format& message, Silent s) : Throwable(message, s) {}
};

[[noreturn]] void throwException(Exception e);

} // namespace lang

#endif
