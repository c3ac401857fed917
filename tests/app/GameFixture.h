#ifndef TESTS_APP_GAMEFIXTURE_H
#define TESTS_APP_GAMEFIXTURE_H

#include "GameApp.h"
#include "SceneContext.h"
#include "GameConfig.h"
#include "framework/OSInterface.h"
#include "support/RecordingContext.h"
#include "host/GameLua.h"
#include "io/AppData.h"
#include "io/FileBundle.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/LogCapture.h"
#include "support/MessageBoxStub.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

// An OS interface that answers full screen as told and writes down what it is asked.
class TestOS : public framework::OSInterface {
public:
  lang::String getBasePath() const override { return lang::String(); }
  void setWindowSize(int width, int height) override {
    calls.push_back("setWindowSize " + std::to_string(width) + " " + std::to_string(height));
  }
  void setOrientation(int) override {}
  void activate() override { calls.push_back("activate"); }
  void deactivate() override { calls.push_back("deactivate"); }
  void setFullscreen(bool on) override { fullscreen = on; }
  bool isFullscreen() const override { return fullscreen; }
  void captureMouse(bool on) override { calls.push_back(on ? "captureMouse 1" : "captureMouse 0"); }
  void setGameOff(bool off) override { calls.push_back(off ? "setGameOff 1" : "setGameOff 0"); }

  bool fullscreen = false;
  std::vector<std::string> calls;
};

// The scene's recording context, also writing down the frame brackets.
class FrameContext : public SceneContext {
public:
  void beginScene() override { frames.push_back("beginScene"); }
  void endScene() override { frames.push_back("endScene"); }
  void clear(uint32_t colour, bool c, bool d, bool s) override {
    char line[64];
    std::snprintf(line, sizeof line, "clear %08X %d%d%d", colour, c, d, s);
    frames.push_back(line);
  }
  void present() override { frames.push_back("present"); }
  std::vector<std::string> frames;
};

// A data folder with the three start-up scripts (each replaceable before
// start()), a per-user folder, and the application on them.
class GameFixture : public testing::Test {
protected:
  void SetUp() override {
    scripts["starLimits.lua"] = "one = {1, 2, 3}\n";
    scripts["loadlist.lua"] = "loaded = true\n";
    scripts["gamelogic.lua"] =
        "calls = {}\n"
        "local function note(text) calls[#calls + 1] = text end\n"
        "function updateValues() note('updateValues') end\n"
        "function createStartUpAssets() note('createStartUpAssets') end\n"
        "function gamePaused() note('gamePaused') end\n"
        "function gameResumed() note('gameResumed') end\n"
        "function resolutionChanged(w, h) note('resolutionChanged ' .. w .. ' ' .. h) end\n"
        "function calculatePlaytime() note('calculatePlaytime') end\n"
        "frames = 0\n"
        "zoomLevel = 1\n"
        "function update(a, b) frames = frames + 1 end\n";
    io::setAppDataPath(lang::String(user.path().c_str()));
  }
  void TearDown() override {
    stop();
    io::setAppDataPath(lang::String());
    gameConfig() = GameConfig();
  }

  // Writes the scripts and starts the application (newest game logic time).
  void start() {
    for (const auto& s : scripts)
      data.write("scripts/" + s.first, s.second);
    touchGameLogic();
    GameConfig& c = gameConfig();
    c = GameConfig();
    c.dataPath = data.path().c_str();
    c.scriptPath = "scripts";
    c.imagePath = "images";
    c.deviceModel = "desktop";
    c.isBetaVersion = true;
    context = new FrameContext();
    app.reset(new GameApp(&os, context));
  }
  void stop() {
    app.reset();
    context.reset();
  }

  // gamelogic.lua one second later than the last one any test ran.
  void touchGameLogic() {
    static long s_seconds = 2000000000;
    ++s_seconds;
    timespec times[2] = {{s_seconds, 0}, {s_seconds, 0}};
    ::utimensat(AT_FDCWD, (data / "scripts/gamelogic.lua").c_str(), times, 0);
  }

  lua::LuaTable& host() { return app->scriptHost()->table(); }
  lua::LuaState& state() { return *host().state(); }
  // Runs Lua source in the host's table; the error's message (without the
  // script line that raised it, its where()), or "" when it ran.
  std::string run(const std::string& source);
  // The value of a Lua expression in the host's table, as tostring gives it.
  std::string eval(const std::string& expression);
  void frame(float dt = 1.f / 60.f) { app->update(dt, context, 3); }

  std::map<std::string, std::string> scripts;
  support::TempFolder data;
  support::TempFolder user;
  support::LogCapture log;
  support::MessageBoxStub boxes{platform::MessageBoxResult::Ignore};
  TestOS os;
  lang::Ptr<FrameContext> context;
  std::unique_ptr<GameApp> app;
};

} // namespace apptest

#endif
