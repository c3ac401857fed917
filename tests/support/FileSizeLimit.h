#ifndef SUPPORT_FILESIZELIMIT_H
#define SUPPORT_FILESIZELIMIT_H

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace support {

// A full disk for one scope: the kernel refuses writes to files past bytes
// (EFBIG, as a full disk refuses them with ENOSPC; SIGXFSZ ignored). The old
// limit and signal handler are back at the end of the scope.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_), 0);
    rlimit small = old_;
    small.rlim_cur = bytes;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit old_;
  void (*oldHandler_)(int);
};

} // namespace support

#endif
