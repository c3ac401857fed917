#ifndef IO_ATOMICFILEOUTPUTSTREAM_H
#define IO_ATOMICFILEOUTPUTSTREAM_H

#include "io/OutputStream.h"

#include <cstdio>
#include <string>

namespace io {

// Replaces a file whole: the bytes go to a temporary file beside it, and
// commit puts them in the file's place at once. Until commit the file keeps
// its old bytes; a stream destroyed without commit (an error while writing)
// removes its temporary and leaves the file as it was. A crash or a kill
// leaves the old file or the new one, never part of either.
class AtomicFileOutputStream : public OutputStream {
public:
  enum Folder {
    // The name as given (normally a path from App::getPath); failing to
    // open throws io::FileNotFoundException.
    DATA_FOLDER,
    // The name in the per-user folder (io::appDataPath), the stream named
    // by the normalised full path; failing to open throws io::IOException.
    USER_FOLDER,
  };

  // Throws "Failed to open {0} for writing" as above.
  AtomicFileOutputStream(const lang::String& name, Folder folder);
  ~AtomicFileOutputStream() override;
  AtomicFileOutputStream(const AtomicFileOutputStream&) = delete;
  AtomicFileOutputStream& operator=(const AtomicFileOutputStream&) = delete;

  // Throws io::IOException "Failed to write {1} bytes to {0}"; also after commit.
  void write(const void* data, int size) override;
  // Makes the written bytes the file's. Throws io::IOException "Failed to
  // write {1} bytes to {0}" (the bytes of the whole file) when they cannot
  // be put on the disk and "Failed to replace {0}" when the rename fails;
  // the file then keeps its old bytes.
  void commit();
  lang::String toString() const override;

private:
  FILE* file_;
  lang::String name_;
  std::string temporary_;
  std::string target_;
  long long written_;
};

} // namespace io

#endif
