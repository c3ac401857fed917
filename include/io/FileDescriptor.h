#ifndef IO_FILEDESCRIPTOR_H
#define IO_FILEDESCRIPTOR_H

#include "lang/String.h"

namespace io {

// Where a packed file lives: the byte range [offset, offset + size) of a data file.
struct FileDescriptor {
  FileDescriptor() : offset(0), size(0) {}
  FileDescriptor(const lang::String& dataFile, int offset, int size)
      : dataFile(dataFile), offset(offset), size(size) {}

  lang::String dataFile; // normalised path
  int offset;
  int size;
};

} // namespace io

#endif
