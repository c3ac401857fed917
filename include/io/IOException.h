#ifndef IO_IOEXCEPTION_H
#define IO_IOEXCEPTION_H

#include "lang/Exception.h"

namespace io {

// Read, write, skip and position failures of streams, and bad input in the readers built on them.
class IOException : public lang::Exception {
public:
  IOException(const lang::Format& message) : lang::Exception(message) {}
};

[[noreturn]] void throwIOException(IOException e);

} // namespace io

#endif
