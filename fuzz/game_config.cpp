// Configuration scripts through the game's configuration reader: whatever a
// script defines gives a configuration or one of the engine's exceptions
// (a script that does not compile or run, a value of the wrong type). Run
// with bounded memory and instructions. Precompiled chunks are left out: a
// precompiled configuration is code the game ships, like its scripts.
#include <cstdint>
#include <string>

#include "GameApp.h"
#include "GameConfig.h"
#include "framework/AppConfig.h"
#include "lauxlib.h"
#include "support/LuaFuzz.h"
#include "support/MemoryStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16 || (size > 0 && data[0] == LUA_SIGNATURE[0]))
    return 0;
  fuzz::BoundedLua lua;
  gameConfig() = GameConfig();
  framework::AppConfig config;
  config.width = 800;
  config.height = 600;
  support::MemoryInputStream in("config.lua", std::string(reinterpret_cast<const char*>(data), size));
  if (!lua.run([&] { GameApp::readConfig(lua.state(), in, "base/", &config); }))
    return 0;
  fuzz::check(config.iconId == 101);
  fuzz::check(config.orientation >= 0 && config.orientation <= 3);
  const GameConfig& game = gameConfig();
  fuzz::check(game.dataPath.empty() || std::string(game.dataPath.c_str(), 5) == "base/");
  return 0;
}
