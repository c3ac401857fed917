/*
 * Gives corrupt data an exception type of its own that handlers of io::IOException also catch.
 */
#ifndef IO_DATACORRUPTEDEXCEPTION_H
#define IO_DATACORRUPTEDEXCEPTION_H

#include "io/IOException.h"

namespace io {

// Malformed structured data.
class DataCorruptedException : public io::IOException {
public:
  // Not explicit, so throwDataCorruptedException can be called with a plain lang::Format.
  DataCorruptedException(const lang::Format& message) : io::IOException(message) {}
};

[[noreturn]] void throwDataCorruptedException(DataCorruptedException e);

} // namespace io

#endif
