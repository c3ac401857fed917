#include "StandardError.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void writeStandardError(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    text += n;
    length -= static_cast<size_t>(n);
  }
}

} // namespace platform
