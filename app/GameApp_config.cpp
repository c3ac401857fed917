#include "GameApp.h"

#include "GameConfig.h"
#include "framework/AppConfig.h"
#include "framework/OSInterface.h"
#include "game/Resources.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua.h"
#include "lua/LuaArguments.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/Folders.h"

#include <memory>
#include <string>

namespace {

void readString(const lua::LuaTable& table, const char* key, lang::String& out) {
  if (table.isString(key))
    out = table.getString(key);
}

void readInt(const lua::LuaTable& table, const char* key, int& out) {
  if (table.isNumber(key))
    out = lua::truncateToInt(table.getNumber(key));
}

void readBool(const lua::LuaTable& table, const char* key, bool& out) {
  if (table.isBoolean(key))
    out = table.getBoolean(key);
}

// SDL makes no window wider or taller than this.
const int kMaxWindowSize = 16384;

// A window size: absent keeps the default; a number from 1 to kMaxWindowSize
// is truncated; any other value (0, a negative number, a word) is refused
// with a message naming the script and the key.
void readWindowSize(const lua::LuaTable& table, const char* key, const lang::String& script,
                    int& out) {
  int type = table.getType(key);
  if (type == LUA_TNIL)
    return;
  lang::String given;
  if (table.isNumber(key)) {
    double v = table.getNumber(key);
    if (v >= 1 && v < kMaxWindowSize + 1) {
      out = lua::truncateToInt(v);
      return;
    }
    given = lang::Format("{0}", v).format();
  } else if (type == LUA_TSTRING) {
    given = lang::String("\"") + table.getString(key) + "\"";
  } else {
    given = lang::String("a ") + lua_typename(table.state()->lua(), type);
  }
  lang::throwFormatted("{0}: {1} must be a number from 1 to {2}, not {3}", script, key,
                       kMaxWindowSize, given);
}

// Degrees to quarter turns; any other angle is none.
int quarterTurns(int degrees) {
  switch (degrees) {
  case 90:
    return 1;
  case 180:
    return 2;
  case 270:
    return 3;
  default:
    return 0;
  }
}

// The configured values of the script's table into config and gameConfig().
void copyConfig(const lua::LuaTable& table, const lang::String& script, const lang::String& base,
                framework::AppConfig* config) {
  GameConfig& game = gameConfig();
  config->iconId = 101;
  if (table.isString("datapath"))
    game.dataPath = base + table.getString("datapath");
  readString(table, "name", config->name);
  readWindowSize(table, "width", script, config->width);
  readWindowSize(table, "height", script, config->height);
  readInt(table, "framerate", config->framerate);
  readBool(table, "fullscreen", config->fullscreen);
  readBool(table, "showCursor", config->showCursor);
  int orientation = 0;
  if (table.isNumber("orientation")) {
    readInt(table, "orientation", orientation);
    config->orientation = quarterTurns(orientation);
  }
  readString(table, "imagePath", game.imagePath);
  readString(table, "fontPath", game.fontPath);
  readString(table, "audioPath", game.audioPath);
  readString(table, "localizationPath", game.localizationPath);
  readString(table, "levelPath", game.levelPath);
  readString(table, "scriptPath", game.scriptPath);
  readString(table, "deviceModel", game.deviceModel);
  game.isLiteVersion = table.isBoolean("isLiteVersion") && table.getBoolean("isLiteVersion");
  game.isBetaVersion = table.isBoolean("isBetaVersion") && table.getBoolean("isBetaVersion");
  readString(table, "product", config->product);
  readString(table, "publisher", config->publisher);
}

} // namespace

void GameApp::readConfig(framework::OSInterface* os, framework::AppConfig* config) {
  std::string folder = platform::executableFolder();
  if (!folder.empty())
    platform::setWorkingFolder(folder.c_str());

  lang::Ptr<lua::LuaState> state = new lua::LuaState();
  lang::String name("config.lua");
  if (os && os->getArguments().size() >= 2)
    name = os->getArguments()[1];
  lang::String base = os ? os->getBasePath() : lang::String();
  lang::String path(io::PathName(base, name).path());
  std::unique_ptr<io::FileInputStream> in;
  try {
    in.reset(new io::FileInputStream(path));
  } catch (const io::IOException&) {
    // A relative name was looked for in the executable's folder (the working
    // folder from here on): the message names it.
    if (folder.empty() || path.c_str()[0] == '/')
      throw;
    lang::throwFormatted<io::IOException>("Failed to open {0}",
                                          lang::String(folder.c_str()) + "/" + path);
  }
  readConfig(*state, *in, base, config);
}

void GameApp::readConfig(lua::LuaState& state, io::InputStream& in, const lang::String& base,
                         framework::AppConfig* config) {
  lua::LuaTable table(&state);
  table.compile(in);
  try {
    copyConfig(table, in.toString(), base, config);
  } catch (const lua::LuaException& e) {
    throw lua::readError(e, in.toString());
  }
}
