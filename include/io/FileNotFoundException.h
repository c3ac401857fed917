#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include "io/IOException.h"

namespace io {

// A file that cannot be opened.
class FileNotFoundException : public io::IOException {
public:
  FileNotFoundException(const lang::Format& message) : io::IOException(message) {}
};

[[noreturn]] void throwFileNotFoundException(FileNotFoundException e);

} // namespace io

#endif
