#ifndef IO_APPDATAINPUTSTREAM_H
#define IO_APPDATAINPUTSTREAM_H

#include "io/InputStream.h"

#include <cstdio>

namespace io {

// Reads a file of the per-user folder (io::appDataPath). Its name is the
// normalised full path. Only a regular file opens, without waiting: a named
// pipe or a device there fails to open as a missing file does.
class AppDataInputStream : public InputStream {
public:
  // Throws io::IOException "Failed to open {0}" (shortened as by
  // io::FileInputStream) or a path-name limit.
  explicit AppDataInputStream(const lang::String& name);
  ~AppDataInputStream() override;
  AppDataInputStream(const AppDataInputStream&) = delete;
  AppDataInputStream& operator=(const AppDataInputStream&) = delete;

  int read(void* buffer, int size) override;
  // Reads and discards; never seeks.
  int skip(int count) override;
  bool setPosition(int offset, int whence) override;
  int available() override;
  lang::String toString() const override;

private:
  FILE* file_;
  lang::String name_;
};

} // namespace io

#endif
