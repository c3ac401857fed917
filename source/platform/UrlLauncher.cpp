#include "platform/UrlLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_mutex;
UrlLauncherHook s_hook = {nullptr, nullptr};

bool hasPrefix(const char* url, const char* prefix, size_t n) {
  return ::strncasecmp(url, prefix, n) == 0;
}

// In the grandchild: plain standard streams, no inherited descriptors, then
// the program. Only async-signal-safe calls between fork and exec.
[[noreturn]] void execute(const char* const* argv) {
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
  }
  ::syscall(SYS_close_range, 3u, ~0u, 0u);
  ::execvp(argv[0], const_cast<char* const*>(argv));
  ::_exit(127);
}

// Starts the program detached: the child forks the grandchild that runs it
// and ends at once, so no zombie is left and nothing is waited for.
bool launch(const char* const* argv) {
  pid_t child = ::fork();
  if (child < 0)
    return false;
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0)
      execute(argv);
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Not waitable (SIGCHLD ignored): the child was started, which is all we know.
  if (waited < 0)
    return true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool isWebAddress(const char* url) {
  if (!url)
    return false;
  size_t start;
  if (hasPrefix(url, "http://", 7))
    start = 7;
  else if (hasPrefix(url, "https://", 8))
    start = 8;
  else
    return false;
  if (!url[start])
    return false;
  for (const char* p = url; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F)
      return false;
  }
  return true;
}

bool openUrl(const char* url) {
  if (!isWebAddress(url))
    return false;
  const char* const argv[] = {"xdg-open", url, nullptr};
  UrlLauncherHook hook;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    hook = s_hook;
  }
  if (hook.handler)
    return hook.handler(hook.context, argv);
  return launch(argv);
}

UrlLauncherHook setUrlLauncherHook(UrlLauncherHook hook) {
  std::lock_guard<std::mutex> lock(s_mutex);
  UrlLauncherHook old = s_hook;
  s_hook = hook;
  return old;
}

} // namespace platform
