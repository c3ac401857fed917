#ifndef IO_FILTERINPUTSTREAM_H
#define IO_FILTERINPUTSTREAM_H

#include "io/InputStream.h"

namespace io {

// An input stream that passes every operation on to another stream. The
// wrapped stream is neither owned nor reference-counted: the caller keeps it
// alive longer than the filter.
class FilterInputStream : public InputStream {
public:
  explicit FilterInputStream(InputStream* in) : in_(in) {}

  int read(void* buffer, int size) override;
  int skip(int count) override;
  bool setPosition(int offset, int whence) override;
  int available() override;
  // The wrapped stream's name, so messages name the underlying source.
  lang::String toString() const override;

protected:
  InputStream* in() const { return in_; }

private:
  InputStream* in_;
};

} // namespace io

#endif
