#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include "io/OutputStream.h"

#include <cstdio>

namespace io {

// Creates or truncates a file of the per-user folder (io::appDataPath). Its
// name is the normalised full path.
class AppDataOutputStream : public OutputStream {
public:
  // Throws io::IOException "Failed to open {0} for writing" or a path-name limit.
  explicit AppDataOutputStream(const lang::String& name);
  ~AppDataOutputStream() override;
  AppDataOutputStream(const AppDataOutputStream&) = delete;
  AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

  // Throws io::IOException "Failed to write {1} bytes to {0}".
  void write(const void* data, int size) override;
  lang::String toString() const override;

private:
  FILE* file_;
  lang::String name_;
};

} // namespace io

#endif
