#ifndef SUPPORT_STOPSIGNALMASKS_H
#define SUPPORT_STOPSIGNALMASKS_H

#include "platform/RunningThreads.h"

#include <csignal>
#include <pthread.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace support {

// The threads of this process but the calling one that still run and leave
// SIGINT or SIGTERM unblocked, as "<tid> <name>" (the kernel's view). One
// that has begun to end takes no signal, whatever its mask. Where the
// system lists no threads, one entry that says so: a check that expects an
// empty list fails, as nothing was checked.
inline std::vector<std::string> threadsTakingStopSignals() {
  if (!platform::runningThreadsListed())
    return {"/proc/self/task unreadable: no thread's signal mask was checked"};
  std::vector<std::string> found;
  for (long id : platform::otherRunningThreadIds()) {
    const std::string tid = std::to_string(id);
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
