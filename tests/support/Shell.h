#ifndef SUPPORT_SHELL_H
#define SUPPORT_SHELL_H

#include <cstdio>
#include <string>

namespace support {

// Runs a shell command with standard input closed and gives back its
// standard output, with its standard error too when mergeErrors is set
// (otherwise that goes to the test's own). status, when given, receives the
// exit status as pclose reports it (0 for success, -1 when nothing ran).
inline std::string shellOutput(const std::string& command, int* status = nullptr,
                               bool mergeErrors = true) {
  std::string out;
  std::string line = "(" + command + ") </dev/null" + (mergeErrors ? " 2>&1" : "");
  FILE* f = popen(line.c_str(), "r");
  if (!f) {
    if (status)
      *status = -1;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  int rc = pclose(f);
  if (status)
    *status = rc;
  return out;
}

// ImageMagick's count of the pixels that differ between two image files
// (by more than fuzz, e.g. "2%"): "0" when they are equal, else the count or
// compare's complaint.
inline std::string pixelsThatDiffer(const std::string& a, const std::string& b,
                                    const std::string& fuzz = "0") {
  return shellOutput("compare -metric AE -fuzz " + fuzz + " '" + a + "' '" + b + "' null:");
}

} // namespace support

#endif
