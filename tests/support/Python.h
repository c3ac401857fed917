#ifndef SUPPORT_PYTHON_H
#define SUPPORT_PYTHON_H

#include <cstdio>
#include <string>
#include <vector>

namespace support {

// Runs program with python3 (sys.argv[1:] = args) and gives back its output
// lines; empty when python3 could not be run. program and args must not hold
// a single quote.
inline std::vector<std::string> pythonLines(const std::string& program,
                                            const std::vector<std::string>& args = {}) {
  std::string cmd = "python3 -c '" + program + "'";
  for (const std::string& a : args)
    cmd += " '" + a + "'";
  cmd += " </dev/null";
  std::vector<std::string> lines;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f)
    return lines;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  if (pclose(f) != 0)
    return {};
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
