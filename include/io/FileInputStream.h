#ifndef IO_FILEINPUTSTREAM_H
#define IO_FILEINPUTSTREAM_H

#include "io/InputStream.h"

#include <cstdio>

namespace io {

// Reads a file of the data folder: the packed copy when the installed
// io::FileBundle lists the name (compared byte for byte, so pass normalised
// paths), else the loose file. A packed file reads exactly as a loose file of
// its size would: no read, skip or position leaves its byte range.
class FileInputStream : public InputStream {
public:
  // Throws io::IOException "Failed to open {0}" (a name over 128 bytes shows
  // as "... " and its last 124 bytes) or "Failed to seek {0}".
  explicit FileInputStream(const lang::String& name);
  ~FileInputStream() override;
  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;

  int read(void* buffer, int size) override;
  int skip(int count) override;
  // A packed file's position is kept within [0, size].
  bool setPosition(int offset, int whence) override;
  int available() override;
  lang::String toString() const override;

private:
  FILE* file_;
  lang::String name_;
  int offset_;    // first byte inside the opened file
  int size_;      // packed size, 0 for a loose file
  int remaining_; // bytes left of a packed file, -1 for a loose file
};

} // namespace io

#endif
