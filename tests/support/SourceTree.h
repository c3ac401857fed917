#ifndef SUPPORT_SOURCETREE_H
#define SUPPORT_SOURCETREE_H

#include <string>

namespace support {

// A folder of the source tree's tests/ (the reference models and fixtures
// beside the tests), as "<tests>/<folder>/". The build names the tests'
// folder: a test's own __FILE__ may be relative, as a compiler cache makes it.
inline std::string testsDir(const std::string& folder) {
  return std::string(TREB_TESTS_FOLDER) + "/" + folder + "/";
}

// The source tree's tools/ folder.
inline std::string toolsDir() { return std::string(TREB_TESTS_FOLDER) + "/../tools/"; }

} // namespace support

#endif
