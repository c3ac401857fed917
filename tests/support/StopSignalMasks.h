#ifndef SUPPORT_STOPSIGNALMASKS_H
#define SUPPORT_STOPSIGNALMASKS_H

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace support {

// The threads of this process but the calling one that leave SIGINT or
// SIGTERM unblocked, as "<tid> <name>" (the kernel's view: /proc/self/task).
inline std::vector<std::string> threadsTakingStopSignals() {
  std::vector<std::string> found;
  const std::string self = std::to_string(gettid());
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return {"/proc/self/task unreadable"};
  while (dirent* entry = readdir(tasks)) {
    const std::string tid = entry->d_name;
    if (tid == "." || tid == ".." || tid == self)
      continue;
    std::ifstream status("/proc/self/task/" + tid + "/status");
    std::string line, name;
    unsigned long long blocked = 0;
    bool read = false;
    while (std::getline(status, line)) {
      if (line.compare(0, 5, "Name:") == 0)
        name = line.substr(6);
      if (line.compare(0, 7, "SigBlk:") == 0) {
        blocked = std::strtoull(line.c_str() + 7, nullptr, 16);
        read = true;
      }
    }
    if (!read)
      continue; // ended meanwhile
    for (int signal : {SIGINT, SIGTERM})
      if (!(blocked & (1ull << (signal - 1)))) {
        found.push_back(tid + " " + name);
        break;
      }
  }
  closedir(tasks);
  return found;
}

// Whether the calling thread blocks signal.
inline bool callerBlocks(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

} // namespace support

#endif
