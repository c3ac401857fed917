#ifndef SUPPORT_TOOLS_H
#define SUPPORT_TOOLS_H

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Python.h"
#include "support/SourceTree.h"

namespace support {

// Runs the Python script tools/<script> with requests as its arguments and
// gives back its output lines; empty when it could not be run.
inline std::vector<std::string> toolLines(const std::string& script,
                                          const std::vector<std::string>& requests) {
  std::vector<std::string> args{toolsDir() + script};
  args.insert(args.end(), requests.begin(), requests.end());
  return pythonLines("import runpy, sys; sys.argv = sys.argv[1:]; "
                     "runpy.run_path(sys.argv[0], run_name=\"__main__\")",
                     args);
}

// The numbers of one output line, each read exactly as a double.
inline std::vector<double> numbersOf(const std::string& line) {
  std::vector<double> numbers;
  const char* p = line.c_str();
  for (;;) {
    char* end;
    double v = std::strtod(p, &end);
    if (end == p)
      break;
    numbers.push_back(v);
    p = end;
  }
  return numbers;
}

// One line of numbers per request from tools/<script>; a failed run is a
// test failure and gives empty lines.
inline std::vector<std::vector<double>> toolNumbers(const std::string& script,
                                                    const std::vector<std::string>& requests) {
  std::vector<std::vector<double>> answers;
  for (const std::string& line : toolLines(script, requests))
    answers.push_back(numbersOf(line));
  EXPECT_EQ(answers.size(), requests.size()) << "python3 tools/" << script << " failed";
  answers.resize(requests.size());
  return answers;
}

} // namespace support

#endif
