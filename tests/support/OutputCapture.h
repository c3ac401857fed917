#ifndef SUPPORT_OUTPUTCAPTURE_H
#define SUPPORT_OUTPUTCAPTURE_H

#include <string>

namespace support {

// Sends a file descriptor (STDOUT_FILENO, STDERR_FILENO) into a temporary file
// while in scope; stdio buffers are flushed at both ends.
class OutputCapture {
public:
  explicit OutputCapture(int fd);
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Restores the descriptor (once) and returns everything written meanwhile.
  std::string finish();

private:
  int fd_;
  int saved_;
  int file_;
  std::string text_;
};

} // namespace support

#endif
