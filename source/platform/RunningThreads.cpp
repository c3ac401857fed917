#include "platform/RunningThreads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel's flag of a task that has begun to exit (linux/sched.h). It is
// set before the task lets go of its memory, which is what wakes a thread
// waiting for it: every thread that was waited for carries it, whether its
// task still shows as running ('R'), a zombie or dead.
const unsigned long PF_EXITING = 0x4;

// Reads a small file whole into buffer; false when it cannot (the task ended).
bool readWhole(const char* path, char* buffer, size_t size) {
  FILE* f = std::fopen(path, "r");
  if (!f)
    return false;
  const size_t n = std::fread(buffer, 1, size - 1, f);
  std::fclose(f);
  buffer[n] = '\0';
  return n > 0;
}

// Whether task id still runs: its stat's ninth field (after the name in
// parentheses, which may hold any byte but the last ')') lacks PF_EXITING.
bool stillRuns(long id) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", id);
  char stat[1024];
  if (!readWhole(path, stat, sizeof stat))
    return false;
  const char* p = std::strrchr(stat, ')');
  if (!p)
    return false;
  char state = 0;
  unsigned long flags = 0;
  if (std::sscanf(p + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
    return false;
  return !(flags & PF_EXITING) && state != 'Z' && state != 'X';
}

} // namespace

std::vector<long> otherRunningThreadIds() {
  std::vector<long> ids;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return ids;
  const long self = static_cast<long>(gettid());
  while (const dirent* entry = readdir(tasks)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && id != self && stillRuns(id))
      ids.push_back(id);
  }
  closedir(tasks);
  return ids;
}

bool runningThreadsListed() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return false;
  closedir(tasks);
  return true;
}

std::vector<std::string> otherRunningThreads() {
  std::vector<std::string> names;
  for (long id : otherRunningThreadIds()) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", id);
    char name[64];
    if (!readWhole(path, name, sizeof name))
      continue; // ended meanwhile
    name[std::strcspn(name, "\n")] = '\0';
    names.push_back(name);
  }
  return names;
}

} // namespace platform
