#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include "io/OutputStream.h"

#include <cstdio>

namespace io {

// Creates or truncates a plain file.
class FileOutputStream : public OutputStream {
public:
  // Throws io::FileNotFoundException "Failed to open {0} for writing".
  explicit FileOutputStream(const lang::String& name);
  ~FileOutputStream() override;
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  // Throws io::IOException "Failed to write {1} bytes to {0}".
  void write(const void* data, int size) override;
  lang::String toString() const override;

private:
  FILE* file_;
  lang::String name_;
};

} // namespace io

#endif
