#ifndef APP_TEST_APPFIXTURES_H
#define APP_TEST_APPFIXTURES_H

#include "support/TempFolder.h"
#include "support/Tools.h"

#include <cstdlib>
#include <string>

namespace apptest {

// The sheets, images and font of tests/app/fixtures/scene.json, written by
// tools/make_volm.py into a fresh folder that lives as long as this object.
class SceneFixtures {
public:
  SceneFixtures() {
    std::string json = support::testsDir("app") + "fixtures/scene.json";
    std::string command = "python3 '" + support::toolsDir() + "make_volm.py' '" + json + "' '" +
                          folder_.path() + "' </dev/null";
    made_ = !folder_.path().empty() && std::system(command.c_str()) == 0;
  }

  // One set for the whole test program: the maker takes a while.
  static const SceneFixtures& shared() {
    static SceneFixtures fixtures;
    return fixtures;
  }

  bool made() const { return made_; }
  const std::string& folder() const { return folder_.path(); }
  std::string path(const std::string& name) const { return folder_ / name; }
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

private:
  support::TempFolder folder_;
  bool made_;
};

} // namespace apptest

#endif
