#ifndef IO_OUTPUTSTREAM_H
#define IO_OUTPUTSTREAM_H

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

// A sink of bytes. A failed write throws io::IOException naming the stream.
class OutputStream : public lang::Object {
public:
  virtual ~OutputStream() {}

  virtual void write(const void* data, int size) = 0;
  // The stream's name, used in every message about it.
  virtual lang::String toString() const = 0;
};

} // namespace io

#endif
