/*
 * Escapes text and pushes it to a descriptor until all of it is written or an error ends the
 * attempt; callers are not told which.
 */
#include "StandardError.h"

#include "Utf8Text.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void writeEscaped(int fd, const char* text, size_t length) {
  std::string escaped = escapeNonUtf8(text, length);
  const char* data = escaped.data();
  size_t left = escaped.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    // After a partial write, only the rest is sent again.
    data += n;
    left -= static_cast<size_t>(n);
  }
}

void writeStandardError(const char* text, size_t length) { writeEscaped(STDERR_FILENO, text, length); }

} // namespace platform
