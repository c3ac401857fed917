#ifndef IO_INPUTSTREAM_H
#define IO_INPUTSTREAM_H

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

// A source of bytes. Failures throw io::IOException naming the stream;
// only setPosition's false and short reads at the end report through
// return values.
class InputStream : public lang::Object {
public:
  virtual ~InputStream() {}

  // Bytes read; fewer than asked only at the end of the data (0 at the end).
  virtual int read(void* buffer, int size) = 0;
  // Bytes skipped; never more than available().
  virtual int skip(int count) = 0;
  // whence 0 = from the start, 1 = from the current position, 2 = from the
  // end; other values move nothing (the file streams also return false).
  virtual bool setPosition(int offset, int whence) = 0;
  // Bytes left from the current position to the end.
  virtual int available() = 0;
  // The stream's name, used in every message about it.
  virtual lang::String toString() const = 0;
};

} // namespace io

#endif
