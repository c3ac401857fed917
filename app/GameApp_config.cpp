#include "GameApp.h"

#include "GameConfig.h"
#include "framework/AppConfig.h"
#include "framework/OSInterface.h"
#include "game/Resources.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua.h"
#include "lua/LuaArguments.h"
#include "lua/LuaException.h"
#include "lua/LuaQuoted.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/File.h"
#include "platform/Folders.h"

#include <memory>
#include <string>

namespace {

// SDL makes no window wider or taller than this.
const int kMaxWindowSize = 16384;

// A string as a script writes it between double quotes, on one line.
lang::String quoted(const lang::String& text) {
  std::string out;
  lua::appendQuoted(out, text.c_str(), static_cast<size_t>(text.length()));
  return lang::String(out.c_str());
}

// The value at key as a script author wrote it: a number, a quoted string,
// or "a" and its type.
lang::String givenValue(const lua::LuaTable& table, const char* key) {
  const int type = table.getType(key);
  if (type == LUA_TNUMBER)
    return lang::Format("{0}", table.getNumber(key)).format();
  if (type == LUA_TSTRING)
    return quoted(table.getString(key));
  return lang::String("a ") + lua_typename(table.state()->lua(), type);
}

// A value that no game could run with (a window size, a data folder) is
// refused, naming the script and the key: "<script>: <key> must be <what>,
// not <value>", then note.
[[noreturn]] void refuse(const lua::LuaTable& table, const char* key, const lang::String& script,
                         const lang::String& what, const lang::String& note = lang::String()) {
  lang::throwFormatted("{0}: {1} must be {2}, not {3}", script, key, what,
                       givenValue(table, key) + note);
}

// A value of another type than its key takes is passed over, with a line on
// the terminal: "<script>: <key> is skipped: <value> is not <what>".
void skip(const lua::LuaTable& table, const char* key, const lang::String& script,
          const char* what) {
  debugNotice("%s: %s is skipped: %s is not %s\n", script.c_str(), key,
              givenValue(table, key).c_str(), what);
}

// A getter's type message made whole where it was raised: readConfig passes
// it on as it is.
class ReadTypeError : public lua::LuaException {
public:
  using lua::LuaException::LuaException;
};

// get() for a value of key that passed the loose test of its type (a number
// for a string, a numeric string for a number). The getter's type message
// then names the script, and shows the value as the skip lines do with how
// to write it: "<message>, in <script>: <value> <mistake>".
template <class Get>
auto strictly(const lua::LuaTable& table, const char* key, const lang::String& script,
              int mistaken, const char* mistake, Get get) -> decltype(get()) {
  try {
    return get();
  } catch (const lua::LuaException& e) {
    if (table.getType(key) != mistaken)
      throw;
    ReadTypeError whole(lang::Format("{0}: {1} {2}", lua::messageOf(lua::readError(e, script)),
                                     givenValue(table, key), mistake));
    whole.setWhere(e.where());
    throw whole;
  }
}

// The getters of a string and a number, for a value that passed the test.
lang::String strictString(const lua::LuaTable& table, const char* key, const lang::String& script) {
  return strictly(table, key, script, LUA_TNUMBER, "is a number; write it in quotes",
                  [&] { return table.getString(key); });
}
float strictNumber(const lua::LuaTable& table, const char* key, const lang::String& script) {
  return strictly(table, key, script, LUA_TSTRING, "is a string; write the number without quotes",
                  [&] { return table.getNumber(key); });
}

// A string: absent keeps out as it is, another type than a string or a
// number is skipped. A number passes the test but fails the getter's type
// check.
void readString(const lua::LuaTable& table, const char* key, const lang::String& script,
                lang::String& out) {
  if (table.getType(key) == LUA_TNIL)
    return;
  if (!table.isString(key))
    return skip(table, key, script, "a string");
  out = strictString(table, key, script);
}

// A number, truncated toward zero: absent keeps out as it is, another type
// than a number or a numeric string is skipped. A numeric string passes the
// test but fails the getter's type check.
void readInt(const lua::LuaTable& table, const char* key, const lang::String& script, int& out) {
  if (table.getType(key) == LUA_TNIL)
    return;
  if (!table.isNumber(key))
    return skip(table, key, script, "a number");
  out = lua::truncateToInt(strictNumber(table, key, script));
}

// A boolean: absent keeps out as it is; another type is skipped.
void readBool(const lua::LuaTable& table, const char* key, const lang::String& script, bool& out) {
  if (table.getType(key) == LUA_TNIL)
    return;
  if (!table.isBoolean(key))
    return skip(table, key, script, "true or false");
  out = table.getBoolean(key);
}

// A window size: absent keeps the default; a number from 1 to kMaxWindowSize
// is truncated; any other value (0, a negative number, a word) is refused,
// but a numeric string, which fails the getter's type check.
void readWindowSize(const lua::LuaTable& table, const char* key, const lang::String& script,
                    int& out) {
  if (table.getType(key) == LUA_TNIL)
    return;
  if (table.isNumber(key)) {
    const float v = strictNumber(table, key, script);
    if (v >= 1 && v < kMaxWindowSize + 1) {
      out = lua::truncateToInt(v);
      return;
    }
  }
  refuse(table, key, script, lang::Format("a number from 1 to {0}", kMaxWindowSize).format());
}

// The data folder: a string naming a folder that exists (relative to the
// working folder, the program's). Without it every file of the game would
// fail to open, each with a message of its own.
void readDataPath(const lua::LuaTable& table, const lang::String& script, const lang::String& base,
                  lang::String& out) {
  lang::String path;
  readString(table, "datapath", script, path);
  if (!table.isString("datapath"))
    return;
  out = base + path;
  if (out.empty() || platform::folderExists(out.c_str()))
    return;
  lang::String where = out;
  if (out.c_str()[0] != '/') {
    const std::string working = platform::workingFolder();
    if (!working.empty())
      where = lang::String(working.c_str()) + "/" + out;
  }
  refuse(table, "datapath", script, "a folder", ": there is no folder " + where);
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
  readDataPath(table, script, base, game.dataPath);
  readString(table, "name", script, config->name);
  readWindowSize(table, "width", script, config->width);
  readWindowSize(table, "height", script, config->height);
  readInt(table, "framerate", script, config->framerate);
  readBool(table, "fullscreen", script, config->fullscreen);
  readBool(table, "showCursor", script, config->showCursor);
  int degrees = 0;
  readInt(table, "orientation", script, degrees);
  if (table.isNumber("orientation"))
    config->orientation = quarterTurns(degrees);
  readString(table, "imagePath", script, game.imagePath);
  readString(table, "fontPath", script, game.fontPath);
  readString(table, "audioPath", script, game.audioPath);
  readString(table, "localizationPath", script, game.localizationPath);
  readString(table, "levelPath", script, game.levelPath);
  readString(table, "scriptPath", script, game.scriptPath);
  readString(table, "deviceModel", script, game.deviceModel);
  // The edition flags: anything but true is false.
  game.isLiteVersion = table.isBoolean("isLiteVersion") && table.getBoolean("isLiteVersion");
  game.isBetaVersion = table.isBoolean("isBetaVersion") && table.getBoolean("isBetaVersion");
  readString(table, "product", script, config->product);
  readString(table, "publisher", script, config->publisher);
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
  } catch (const ReadTypeError&) {
    throw;
  } catch (const lua::LuaException& e) {
    throw lua::readError(e, in.toString());
  }
}
