#ifndef TESTS_HGR_MANAGERTEST_H
#define TESTS_HGR_MANAGERTEST_H

// A default resource manager on a recorded 64 x 64 OpenGL 1 context, with a
// folder for its files and no scene-kit holder before or after.
#include "gr/support/RecordedContext.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "lang/Ptr.h"
#include "support/TempFolder.h"

#include <string>

namespace scenetest {

class ManagerTest : public grtest::RecordedContextTest {
protected:
  ManagerTest() : RecordedContextTest(64, 64) {}
  void prepare() override {
    hgr::destroyGlobals();
    manager = new hgr::DefaultResourceManager(context);
    writeFiles();
  }
  void TearDown() override {
    manager.reset();
    hgr::destroyGlobals();
    RecordedContextTest::TearDown();
  }
  // The files of the test, written before each test.
  virtual void writeFiles() {}
  lang::String path(const std::string& name) const { return (folder / name).c_str(); }

  support::TempFolder folder;
  lang::Ptr<hgr::DefaultResourceManager> manager;
};

} // namespace scenetest

#endif
