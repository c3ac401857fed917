#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include "io/InputStream.h"
#include "lang/Array.h"

namespace io {

// Input stream over a byte array that the stream owns. The position always
// stays within 0 .. size: skips, reads and moves are cut to the data.
class ByteArrayInputStream : public InputStream {
public:
  // Copies size bytes of data (zeroes when data is null); position 0.
  ByteArrayInputStream(const void* data, int size);

  // Resizes the array to size (bytes kept up to the old size, new ones
  // zeroed), copies data when it is not null and size > 0, and goes back to
  // position 0. A negative size counts as 0.
  void reset(int size, const void* data);

  // The array's bytes, writable, so that a stream made with null data can be filled.
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  int size() const { return bytes_.size(); }
  // The name toString gives, so that messages about the data name the file
  // it came from; without one (or an empty one) it is "ByteArrayInputStream".
  void setName(const lang::String& name) { name_ = name; }

  int read(void* buffer, int size) override;
  // Skips min(count, available()) bytes; a negative count skips nothing.
  int skip(int count) override;
  // Moves to the requested place cut into 0 .. size; true for every whence,
  // though other values than 0, 1 and 2 move nothing.
  bool setPosition(int offset, int whence) override;
  int available() override;
  lang::String toString() const override;

private:
  lang::Array<char> bytes_;
  int position_;
  lang::String name_;
};

} // namespace io

#endif
