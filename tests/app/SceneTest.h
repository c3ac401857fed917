#ifndef APP_TEST_SCENETEST_H
#define APP_TEST_SCENETEST_H

#include "AppFixtures.h"
#include "SceneContext.h"
#include "game/Resources.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace apptest {

// A registry on a recording context with one sheet of the scene fixtures loaded.
class SceneTest : public ::testing::Test {
protected:
  explicit SceneTest(const char* sheet) : sheet_(sheet) {}

  void SetUp() override {
    ASSERT_TRUE(fixtures.made());
    resources.setPath(fixtures.folder().c_str());
    support::LogCapture quiet;
    resources.createSpriteSheet(sheet_, false);
  }

  const SceneFixtures& fixtures = SceneFixtures::shared();
  SceneContext context;
  game::Resources resources{&context};

private:
  const char* sheet_;
};

} // namespace apptest

#endif
