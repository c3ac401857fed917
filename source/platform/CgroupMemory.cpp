/*
 * Finds the lowest memory limit that applies to the groups listed in a cgroup file, with 0 meaning
 * none. Each line is split into its controllers and path, then the limit files from that group up
 * to the root folder are read and the smallest value is kept. Both the unified hierarchy and the
 * older memory controller are handled.
 */
#include "platform/CgroupMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// The number in the file, 0 for "max", a missing file or anything else.
std::size_t readLimit(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "re");
  if (!f)
    return 0;
  char text[32] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  // Checked by hand because strtoull would also accept leading spaces and a sign.
  if (text[0] < '0' || text[0] > '9')
    return 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (*end && *end != '\n')
    return 0;
  return static_cast<std::size_t>(value);
}

// Zero stands for no limit, so it loses to any other value: lower(0, 5) is 5.
std::size_t lower(std::size_t a, std::size_t b) { return a == 0 ? b : b == 0 ? a : a < b ? a : b; }

// The lowest limit in file of the group at path (from "/") under folder and above it.
std::size_t limitOnPath(const std::string& folder, std::string path, const char* file) {
  std::size_t limit = 0;
  for (;;) {
    // Trailing slashes go first, so "/" becomes empty and reads the root folder itself. "/a/b" is
    // read as "/a/b", "/a" and then the empty path, where no slash is left and the loop ends.
    while (!path.empty() && path.back() == '/')
      path.pop_back();
    limit = lower(limit, readLimit(folder + path + "/" + file));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
      return limit;
    path.resize(slash);
  }
}

// Whether the comma-separated list names the memory controller.
bool namesMemory(const std::string& controllers) {
  size_t start = 0;
  for (;;) {
    size_t comma = controllers.find(',', start);
    // For the last name comma is npos; the length is then huge and compare stops at the end of the
    // string.
    if (controllers.compare(start, comma - start, "memory") == 0)
      return true;
    if (comma == std::string::npos)
      return false;
    start = comma + 1;
  }
}

} // namespace

std::size_t cgroupMemoryLimit(const char* cgroupFile, const char* root) {
  FILE* f = std::fopen(cgroupFile, "re");
  if (!f)
    return 0;
  std::size_t limit = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    // Splits at the first two colons only, so a path may contain colons itself.
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
      continue;
    std::string controllers = text.substr(first + 1, second - first - 1);
    std::string path = text.substr(second + 1);
    if (path.empty() || path[0] != '/')
      continue;
    // "0::/a" is the unified form; "4:memory:/a" takes the other branch.
    if (text.compare(0, first, "0") == 0 && controllers.empty())
      limit = lower(limit, limitOnPath(root, path, "memory.max"));
    else if (namesMemory(controllers))
      limit = lower(limit, limitOnPath(std::string(root) + "/memory", path, "memory.limit_in_bytes"));
  }
  std::fclose(f);
  return limit;
}

} // namespace platform
