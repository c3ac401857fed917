#ifndef BENCH_FIXTUREFILES_H
#define BENCH_FIXTUREFILES_H

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <stdlib.h>

// Files of a test fixture description (a path below tests/), made by the
// fixture maker in a fresh folder that goes with this object; names the
// files to make ("a.dat a.png"), or all of them when empty.
class FixtureFiles {
public:
  explicit FixtureFiles(const std::string& description, const std::string& names = "") {
    char pattern[] = "/tmp/trebuchet-bench-XXXXXX";
    if (!mkdtemp(pattern))
      throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("/bench/"));
    std::string command = "python3 '" + root + "/tools/make_volm.py' '" + root + "/tests/" +
                          description + "' '" + folder_ + "' " + names + " </dev/null";
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("fixture maker failed");
  }
  ~FixtureFiles() { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  FixtureFiles(const FixtureFiles&) = delete;
  FixtureFiles& operator=(const FixtureFiles&) = delete;

  const std::string& folder() const { return folder_; }

private:
  std::string folder_;
};

#endif
