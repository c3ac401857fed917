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

// Throws E (Exception or a subclass made from a Format) with the message of
// pattern and args: the one way engine code fails with a formatted message.
template <class E = Exception, class... A>
[[noreturn]] void throwFormatted(const String& pattern, const A&... args) {
  throw E(Format(pattern, args...));
}

} // namespace lang

#endif
