// The abstract application: held keys, touches, activation, data paths and
// the current-application pointer.
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "io/AppData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using framework::App;

namespace {

// The smallest operating system an App can be given. Only the base path has an effect on these
// tests: getPath puts it in front of the data directory, and the empty default leaves paths
// relative.
class TestOS : public framework::OSInterface {
public:
  explicit TestOS(const char* base = "") : base_(base) {}
  lang::String getBasePath() const override { return base_; }
  void setWindowSize(int, int) override {}
  void setOrientation(int) override {}
  void activate() override {}
  void deactivate() override {}
  void setFullscreen(bool) override {}
  bool isFullscreen() const override { return false; }
  void captureMouse(bool) override {}

private:
  lang::String base_;
};

// An App that can be created, with an optional flag telling whether it was still the current
// application in its destructor. The flag is written during destruction, so the bool behind it
// must outlive the app; null means nobody asks.
class TestApp : public App {
public:
  explicit TestApp(framework::OSInterface* os, bool* destroyed = nullptr)
      : App(os), destroyed_(destroyed) {}
  ~TestApp() override {
    // The current application is still this one while it goes.
    if (destroyed_)
      *destroyed_ = App::getInstance() == this;
  }
  void update(float, gr::Context*, int) override {}

private:
  bool* destroyed_;
};

App::Touch touch(int id, int x, int y) { return App::Touch{id, x, y}; }

// Plain {id, x, y} rows in list order, so that one comparison checks content and order together
// and a failure prints readable numbers.
std::vector<std::vector<int>> touchesOf(const App& app) {
  std::vector<std::vector<int>> list;
  for (const App::Touch& t : app.getTouches())
    list.push_back({t.id, t.x, t.y});
  return list;
}

} // namespace

TEST(App, ConstructionStartsClearAndBecomesCurrent) {
  // Declared outside the inner block, so it outlives the app that keeps a pointer to it.
  TestOS os;
  {
    TestApp app(&os);
    EXPECT_EQ(App::getInstance(), &app);
    EXPECT_EQ(app.getOS(), &os);
    EXPECT_FALSE(app.quit);
    for (bool held : app.keys)
      EXPECT_FALSE(held);
    EXPECT_EQ(app.getTouches().size(), 0);
    EXPECT_EQ(app.getPath(""), "");
  }
  // The end of the block destroyed the app, and that alone takes back the current-application
  // pointer.
  EXPECT_EQ(App::getInstance(), nullptr);
}

TEST(App, TouchesKeepTheOrderTheyBeganIn) {
  TestOS os;
  TestApp app(&os);
  app.touchBegan(touch(1, 10, 10));
  app.touchBegan(touch(2, 20, 20));
  app.touchBegan(touch(3, 30, 30));
  // An id already in the list is not merged or replaced: it gets an entry of its own at the end.
  app.touchBegan(touch(2, 40, 40)); // a second touch with id 2

  app.touchMoved(touch(2, 21, 22)); // only the first id 2 moves
  app.touchMoved(touch(9, 0, 0));   // unknown: nothing
  app.touchEnded(touch(9, 0, 0));
  std::vector<std::vector<int>> expected = {{1, 10, 10}, {2, 21, 22}, {3, 30, 30}, {2, 40, 40}};
  EXPECT_EQ(touchesOf(app), expected);

  // An ended touch is found by its id alone, so the 0, 0 given here does not matter. The first
  // match is removed and the later ones move up without changing order: 1, 2, 3, 2 becomes 1, 3,
  // 2.
  app.touchEnded(touch(2, 0, 0)); // the middle one of the first three
  expected = {{1, 10, 10}, {3, 30, 30}, {2, 40, 40}};
  EXPECT_EQ(touchesOf(app), expected);
  // With the first id 2 gone, the same call now reaches the second one, which began at 40, 40.
  app.touchEnded(touch(2, 0, 0));
  app.touchEnded(touch(1, 0, 0));
  expected = {{3, 30, 30}};
  EXPECT_EQ(touchesOf(app), expected);
}

TEST(App, ActivationEitherWayClearsKeysAndTouches) {
  TestOS os;
  TestApp app(&os);
  // Losing and gaining activation must both forget what was held. The keys and the touch are set
  // again in each round, because the round before has cleared them.
  for (bool active : {true, false}) {
    SCOPED_TRACE(active);
    app.keys[framework::KEY_A] = true;
    app.keys[framework::KEY_LBUTTON] = true;
    app.keys[framework::KEY_MENU] = true;
    app.touchBegan(touch(1, 2, 3));
    app.activate(active);
    for (bool held : app.keys)
      EXPECT_FALSE(held);
    EXPECT_EQ(app.getTouches().size(), 0);
    // The base class answers true whether audio is turned on or off.
    EXPECT_TRUE(app.activateAudio(active));
  }
}

TEST(App, GetPathResolvesInsideTheDataDirectory) {
  struct Case {
    const char* base;
    const char* directory;
    const char* name;
    const char* path;
  };
  // Backslashes count as slashes, "." parts drop out, and ".." removes the part before it: "data\"
  // with "levels\..\config.lua" loses "levels" and gives data/config.lua. The ".." may also remove
  // a part of the directory itself, as "data/sub" with "../main.lua" shows. An empty base adds no
  // leading slash, while a base with nothing after it keeps its trailing one.
  const Case cases[] = {
      {"", "data", "", "data"},
      {"", "data", "gamelogic.lua", "data/gamelogic.lua"},
      {"", "data\\", "levels\\..\\config.lua", "data/config.lua"},
      {"", "data/", "./shaders/./x.fx", "data/shaders/x.fx"},
      {"", "data/sub", "../main.lua", "data/main.lua"},
      {"", "", "config.lua", "config.lua"},
      {"/opt/game", "data", "a.lua", "/opt/game/data/a.lua"},
      {"/opt/game", "", "", "/opt/game/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " | " + c.directory + " | " + c.name);
    TestOS os(c.base);
    TestApp app(&os);
    app.setPath(c.directory);
    EXPECT_EQ(std::string(app.getPath(c.name).c_str()), c.path);
  }
}

TEST(App, DestroyInstanceDeletesTheCurrentAppAndForgetsTheUserFolder) {
  TestOS os;
  bool destroyed = false;
  // No pointer is kept: the constructor makes the app current, and destroyInstance finds it there
  // and deletes it. It must therefore come from new, not from the stack.
  new TestApp(&os, &destroyed);
  // A folder has to be set first, or the check that it is empty afterwards would prove nothing.
  io::setAppDataPath("/home/someone/.local/share/p/q");
  App::destroyInstance();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(App::getInstance(), nullptr);
  EXPECT_TRUE(io::appDataPath().empty());
  App::destroyInstance(); // nothing left: nothing happens
  EXPECT_EQ(App::getInstance(), nullptr);
}
