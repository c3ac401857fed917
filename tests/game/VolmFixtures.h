#ifndef GAME_TEST_VOLMFIXTURES_H
#define GAME_TEST_VOLMFIXTURES_H

#include "support/TempFolder.h"
#include "support/Tools.h"

#include <cstdlib>
#include <string>

namespace gametest {

// The files of a description in tests/game/fixtures/, written by
// tools/make_volm.py into a fresh folder that lives as long as this object.
class VolmFixtures {
public:
  explicit VolmFixtures(const std::string& description) {
    std::string json = support::testsDir("game") + "fixtures/" + description;
    std::string command = "python3 '" + support::toolsDir() + "make_volm.py' '" + json + "' '" +
                          folder_.path() + "' </dev/null";
    made_ = !folder_.path().empty() && std::system(command.c_str()) == 0;
  }

  // False when the maker failed (the tests then fail on their first file).
  bool made() const { return made_; }
  const std::string& folder() const { return folder_.path(); }
  std::string path(const std::string& name) const { return folder_ / name; }
  std::string bytes(const std::string& name) const { return folder_.read(name); }
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

private:
  support::TempFolder folder_;
  bool made_;
};

} // namespace gametest

#endif
