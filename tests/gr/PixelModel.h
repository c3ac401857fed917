#ifndef TESTS_GR_PIXELMODEL_H
#define TESTS_GR_PIXELMODEL_H

#include <string>
#include <vector>

#include "support/Python.h"
#include "support/SourceTree.h"

// Output lines of the Python pixel model beside this file (empty when python3
// could not run it).
inline std::vector<std::string> pixelModelLines(const std::vector<std::string>& requests) {
  std::vector<std::string> args{support::testsDir("gr") + "pixel_model.py"};
  args.insert(args.end(), requests.begin(), requests.end());
  return support::pythonLines("import runpy, sys; sys.argv = sys.argv[1:]; "
                              "runpy.run_path(sys.argv[0], run_name=\"__main__\")",
                              args);
}

#endif
