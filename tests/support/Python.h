#ifndef SUPPORT_PYTHON_H
#define SUPPORT_PYTHON_H

#include <string>
#include <vector>

#include "support/Shell.h"

namespace support {

// Runs program with python3 (sys.argv[1:] = args) and gives back its output
// lines; empty when python3 could not be run. program and args must not hold
// a single quote.
inline std::vector<std::string> pythonLines(const std::string& program,
                                            const std::vector<std::string>& args = {}) {
  std::string cmd = "python3 -c '" + program + "'";
  for (const std::string& a : args)
    cmd += " '" + a + "'";
  int status = 0;
  std::string out = shellOutput(cmd, &status, false);
  std::vector<std::string> lines;
  if (status != 0)
    return lines;
  size_t at = 0;
  for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(out.substr(at, nl - at));
  return lines;
}

// Lower-case hex of the bytes, as Python's bytes.fromhex reads them.
inline std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

} // namespace support

#endif
