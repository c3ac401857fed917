#ifndef TESTS_AUDIO_AUDIOTESTFILES_H
#define TESTS_AUDIO_AUDIOTESTFILES_H

// Files for the audio tests: a scratch folder, the Python scripts beside
// this header, and the command-line tools that make reference data.

#include "support/Python.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace audiotest {

using support::TempFolder;

// Output lines of the Python script tests/audio/<script> run with args;
// empty when it failed.
inline std::vector<std::string> scriptLines(const char* script, const std::vector<std::string>& args) {
  std::vector<std::string> all{support::testsDir("audio") + script};
  all.insert(all.end(), args.begin(), args.end());
  return support::pythonLines("import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0])", all);
}

// Whether every program named (separated by spaces) is on the path.
inline bool haveTools(const std::string& names) {
  std::string command = "for t in " + names + "; do command -v $t >/dev/null 2>&1 || exit 1; done";
  return std::system(command.c_str()) == 0;
}

} // namespace audiotest

#endif
