#ifndef LANG_FORMATEXCEPTION_H
#define LANG_FORMATEXCEPTION_H

#include "lang/Exception.h"

namespace lang {

// A malformed placeholder or an unparsable number.
class FormatException : public Exception {
public:
  FormatException(const Format& message) : Exception(message) {}
};

[[noreturn]] void throwFormatException(FormatException e);

} // namespace lang

#endif
