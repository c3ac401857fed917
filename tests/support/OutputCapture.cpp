/*
 * Points a descriptor at an unlinked temporary file, then restores it and reads the file back.
 */
#include "support/OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace support {

OutputCapture::OutputCapture(int fd) : fd_(fd), saved_(-1), file_(-1) {
  char name[] = "/tmp/treb-capture-XXXXXX";
  file_ = ::mkstemp(name);
  if (file_ < 0)
    return;
  ::unlink(name);
  // Text buffered earlier must still reach the old target.
  std::fflush(nullptr);
  saved_ = ::dup(fd_);
  ::dup2(file_, fd_);
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::finish() {
  if (file_ < 0)
    return text_;
  std::fflush(nullptr);
  if (saved_ >= 0) {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  // The redirected descriptor shares file_'s offset, so reading needs a rewind.
  char chunk[4096];
  ::lseek(file_, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(file_, chunk, sizeof chunk)) > 0;)
    text_.append(chunk, static_cast<size_t>(n));
  ::close(file_);
  // Makes later calls, the destructor's included, return early.
  file_ = -1;
  return text_;
}

} // namespace support
