#include "platform/RunningThreads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> otherRunningThreads() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return names;
  const long self = static_cast<long>(gettid());
  while (const dirent* entry = readdir(tasks)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || id == self)
      continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", id);
    char name[64] = "";
    if (FILE* f = std::fopen(path, "r")) {
      if (!std::fgets(name, sizeof name, f))
        name[0] = '\0';
      std::fclose(f);
    } else {
      continue; // ended meanwhile
    }
    name[std::strcspn(name, "\n")] = '\0';
    names.push_back(name);
  }
  closedir(tasks);
  return names;
}

} // namespace platform
