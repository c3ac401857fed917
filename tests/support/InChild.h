#ifndef SUPPORT_INCHILD_H
#define SUPPORT_INCHILD_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// The wait status of a child process that runs body and ends with 0, or
// with 1 when a check of body (EXPECT_...) failed, which it prints. An
// alarm ends a child that still runs after seconds (SIGALRM).
inline int inChild(const std::function<void()>& body, unsigned seconds = 20) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child < 0)
    return -1;
  if (child == 0) {
    ::alarm(seconds);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// Whether status is that of a child that ended with code.
inline bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Whether status is that of a child that the signal ended.
inline bool endedBy(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

} // namespace support

#endif
