/*
 * Runs the scripts' environment and ties it to the engine. The constructor publishes shared tables
 * and builds the physics, particles and sounds on them; update then writes input and world state
 * into the scripts' table each frame before it calls their update function. Script files pass
 * through runLuaFile or reloadGameLogic, and per-user files through readAppDataTable, which
 * records the paths that must not be overwritten; saveSettings consults that record before
 * writing. The other methods mostly hand script requests to the owner, the render state or the
 * physics world.
 */
#include "host/GameLua.h"

#include "audio/common/AudioOutput.h"
#include "drawing/GameScene.h"
#include "framework/App.h"
#include "framework/KeyCode.h"
#include "framework/OSInterface.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/RenderState.h"
#include "host/GameLuaBindings.h"
#include "host/HostOwner.h"
#include "host/LuaPhysicsScripts.h"
#include "host/Particles.h"
#include "io/AppData.h"
#include "io/AppDataInputStream.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "levels/SavedLuaFile.h"
#include "lua/InterruptedException.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"
#include "pf/VideoPlayer.h"
#include "physics/PhysicsWorld.h"
#include "physics/RollingSounds.h"
#include "platform/File.h"

#include <box2d/box2d.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Names tried for keeping a broken per-user file aside.
const int MAX_CORRUPT_COPIES = 100;

// The game logic loader's last run file time, for the whole program.
int64_t s_gameLogicTime = 0;

// The script function running: its name in the first of tables that holds
// it, else the name its caller gave it.
lang::String runningFunctionName(lua_State* L, const lua::LuaTable* const (&tables)[2]) {
  lua::LuaStackRestore restore(L);
  lua_Debug ar;
  // Level 0 is the function running now. The n option fills in the caller's name for it and the f
  // option pushes the function itself, which the search below compares with the table values.
  if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "nf", &ar))
    return "a host function";
  const int function = lua_gettop(L);
  for (const lua::LuaTable* t : tables) {
    if (!t)
      continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, t->ref());
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // The key's type is tested first because lua_tostring changes a number key in place, which
      // would confuse lua_next. The returned string is built before restore goes out of scope,
      // while the key is still on the stack.
      if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, function))
        return lua_tostring(L, -2);
      // Drops the value but keeps the key, which the next lua_next needs to continue.
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  return ar.name ? ar.name : "a host function";
}

// A colour byte: clamped to 0 .. 255 and truncated, NaN as 0.
uint32_t colourByte(float c) {
  // 300 gives 255, -4 gives 0 and 254.9 gives 254. NaN fails both comparisons, so its result comes
  // from truncateToInt.
  return static_cast<uint32_t>(lua::truncateToInt(c < 0.f ? 0.f : c > 255.f ? 255.f : c));
}

} // namespace

// bindings_ is made early because table() returns it. The bindings and the scene receive this host
// while physics_ and particles_ are still null, so their constructors must not use either through
// it.
GameLua::GameLua(lua::LuaState* state, HostOwner& owner, gr::Context* context)
    : context_(context), owner_(owner),
      bindings_(new GameLuaBindings(state, *this)), keyPressed_(state), keyReleased_(state),
      keyHold_(state), cursor_(state), multitouchSweep_(state), multitouchZoom_(state),
      objects_(state), clippedText_(state), backgroundColor_(0xFFFFFFFFu),
      scene_(new GameScene(context, *this)), simulationScale_(1.f), physicsEnabled_(false),
      gameLogicLoaded_(false), topLeftX_(0.f), topLeftY_(0.f), worldScale_(1.f) {
  lua::LuaTable& t = table();
  t.setNumber("screenWidth", static_cast<float>(context_->getWidth()));
  t.setNumber("screenHeight", static_cast<float>(context_->getHeight()));
  t.setTable("keyPressed", &keyPressed_);
  t.setTable("keyReleased", &keyReleased_);
  t.setTable("keyHold", &keyHold_);
  cursor_.setNumber("x", 0.f);
  cursor_.setNumber("y", 0.f);
  t.setTable("cursor", &cursor_);
  t.setTable("multitouchSweep", &multitouchSweep_);
  multitouchZoom_.setNumber("zoomCoolingTime", -1.f);
  t.setTable("multitouchZoom", &multitouchZoom_);
  t.setTable("clippedText", &clippedText_);
  t.setTable("objects", &objects_);

  // PhysicsWorld is given a raw pointer to the physics scripts, so they are made first. They are
  // also declared before it, and therefore outlive it on destruction.
  physicsScripts_.reset(new LuaPhysicsScripts(t, objects_, callbacks_));
  physics_.reset(new PhysicsWorld(physicsScripts_.get(), this));
  particles_.reset(new Particles(state, t, this));
  particles_->effects().setSoftLimit(40, 0.5f);
  particles_->effects().setHardLimit(125);
  rolling_.reset(new RollingSounds(this));

  // Both reads give a table even when the file is missing or broken, so the scripts find
  // highscores and settings as tables from the start.
  lua::LuaTable highscores = readAppDataTable("highscores.lua");
  t.setTable("highscores", &highscores);
  lua::LuaTable settings = readAppDataTable("settings.lua");
  t.setTable("settings", &settings);

  videoPlayer_ = new pf::VideoPlayer();
}

// calculatePlaytime runs first so that what it changes in settings is still saved. Each step has
// its own try block: a failure in the first does not prevent the save, and an exception leaving a
// destructor would end the program.
GameLua::~GameLua() {
  try {
    call("calculatePlaytime");
  } catch (const lang::Throwable& e) {
    debugNotice("GameLua: calculatePlaytime failed: %s\n", e.getMessageText().c_str());
  }
  try {
    saveSettings();
  } catch (const lang::Throwable& e) {
    debugNotice("settings.lua not saved (the per-user file keeps what it had): %s\n",
                e.getMessageText().c_str());
  }
  // The registry may be gone by now (the application releases it first):
  // nothing here reaches it.
  physics_.reset();
  videoPlayer_.reset();
}

// The bindings object is itself the scripts' table, so the registered functions and the published
// values sit side by side in it.
lua::LuaTable& GameLua::table() { return *bindings_; }
const lua::LuaTable& GameLua::table() const { return *bindings_; }

game::Resources& GameLua::resources() const {
  if (game::Resources* resources = owner_.resources())
    return *resources;
  // The particles' table is searched second, so that a function held only there is named too. Its
  // pointer is null until the constructor has made the particles, and runningFunctionName skips
  // null entries.
  const lua::LuaTable* tables[] = {&table(), particles_.get()};
  lang::throwFormatted("Trying to use {0} after the resources have been destroyed",
                       runningFunctionName(table().state()->lua(), tables));
}

void GameLua::update(float dt) {
  lua::LuaTable& t = table();
  if (owner_.audioActive()) {
    audio::AudioOutput* out = resources().audioOutput();
    if (out && !out->isRunning()) {
      // The scripts can put anything under these names, so the types are tested before the getters
      // run. A missing or odd setting leaves the output stopped instead of failing the frame.
      if (t.isTable("settings")) {
        lua::LuaTable settings = t.getTable("settings");
        if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled"))
          resources().startAudioOutput();
      }
    }
  }
  t.setNumber("screenWidth", static_cast<float>(context_->getWidth()));
  t.setNumber("screenHeight", static_cast<float>(context_->getHeight()));
  // The scripts' values that input makes the engine read: a type error
  // names what read them.
  if (owner_.zoom() != owner_.referenceZoom()) {
    const float zoomLevel =
        lua::readBy("", "the wheel's zoom", [&] { return t.getNumber("zoomLevel"); });
    // Half the difference is added: a zoom of 3 against a reference of 1 raises zoomLevel by 1. It
    // is added again on each frame for as long as the owner's two values differ.
    t.setNumber("zoomLevel", zoomLevel + (owner_.zoom() - owner_.referenceZoom()) * 0.5f);
  }
  // A new table is made each frame, so a touch disappears once the button is up, and touches then
  // agrees with a touchcount of 0.
  lua::LuaTable touches(t.state());
  if (owner_.keys[framework::KEY_LBUTTON]) {
    t.setNumber("touchcount", 1.f);
    lua::LuaTable touch(t.state());
    lua::readBy("cursor", "the left mouse button's touch", [&] {
      touch.setNumber("x", cursor_.getNumber("x"));
      touch.setNumber("y", cursor_.getNumber("y"));
    });
    touches.setTable("1", &touch);
  } else {
    t.setNumber("touchcount", 0.f);
  }
  t.setTable("touches", &touches);
  // This path returns before the particles advance, so effects stand still while physics is off,
  // and the three object flags keep the values of the last physics frame.
  if (!physicsEnabled_) {
    rolling_->stop();
    call("update", dt, dt);
    return;
  }
  // The world moves before the scripts' update so that they see this frame's flags. The particles
  // advance last, after whatever the scripts changed.
  FrameReport frame = physics_->advance(dt);
  t.setBoolean("hasMovingObjects", frame.moving);
  t.setBoolean("hasAwakeObjects", frame.awake);
  t.setBoolean("hasMovingObjectsZeroTolerance", frame.movingZeroTolerance);
  rolling_->update(frame.rolling);
  call("update", dt, dt);
  particles_->effects().update(dt);
}

lua::LuaTable GameLua::readAppDataTable(const lang::String& fileName) {
  lua::LuaState* state = table().state();
  std::unique_ptr<io::AppDataInputStream> in;
  try {
    in.reset(new io::AppDataInputStream(fileName));
  } catch (const lang::Throwable& e) {
    lang::String path = userFilePath(fileName);
    // A file that exists but will not open may hold the user's data, so its path is recorded.
    // Without that, the next save would replace it with the empty table returned here.
    if (platform::pathExists(path.c_str())) {
      unreadableFiles_.push_back(path);
      debugNotice("The per-user file %s cannot be read and is kept as it is, not saved over: %s\n",
                  path.c_str(), e.getMessageText().c_str());
    }
    return lua::LuaTable(state); // not there yet: the first run
  }
  lua::LuaTable filled(state);
  try {
    // Data, not a program: a file that does more than assign constants (a
    // loop, a call, a concatenation) counts as broken.
    filled.compileData(*in);
    return filled;
  } catch (const lua::InterruptedException&) {
    throw; // a stop, not a broken file
  } catch (const lang::Throwable& e) {
    // The path is taken while the stream still exists. The stream is then closed before the
    // rename, because some systems refuse to rename an open file.
    lang::String path = in->toString();
    in.reset();
    // The first free name of name.corrupt, name.corrupt.1, ...: an earlier
    // broken file kept aside is not replaced either.
    for (int n = 0; n < MAX_CORRUPT_COPIES; ++n) {
      lang::String aside = path + ".corrupt";
      if (n > 0)
        aside = aside + ("." + std::to_string(n)).c_str();
      if (platform::renameToNewName(path.c_str(), aside.c_str())) {
        debugNotice("The per-user file %s does not load, kept aside as %s, and the game starts "
                    "afresh: %s\n",
                    path.c_str(), aside.c_str(), e.getMessageText().c_str());
        return lua::LuaTable(state);
      }
      // Only a taken name is worth another try; another error, such as a missing permission, would
      // likely meet the next name too. No call may come between the rename and this test, as it
      // could change errno. When all 100 names are taken, the loop ends and the file is recorded
      // below.
      if (errno != EEXIST)
        break;
    }
    unreadableFiles_.push_back(path);
    debugNotice("The per-user file %s does not load and cannot be kept aside, so it is not saved "
                "over: %s\n",
                path.c_str(), e.getMessageText().c_str());
  }
  return lua::LuaTable(state);
}

// readAppDataTable calls this inside a catch block, where a further exception would escape to its
// caller, so a path failure is turned into a plain name.
lang::String GameLua::userFilePath(const lang::String& fileName) {
  try {
    return io::PathName(io::appDataPath(), fileName).path();
  } catch (const lang::Throwable&) {
    return fileName; // a name past the path limits opens nowhere
  }
}

// The match is on the exact text of the full path, so recorded paths must be spelled as
// userFilePath spells them.
bool GameLua::mayReplaceUserFile(const lang::String& fileName) const {
  lang::String path = userFilePath(fileName);
  for (const lang::String& kept : unreadableFiles_)
    if (kept == path) {
      debugNotice("The per-user file %s was not read at start, so it is not saved over\n",
                  path.c_str());
      return false;
    }
  return true;
}

void GameLua::loadLuaFile(const lang::String& tableName, const lang::String& path) {
  lang::String fullPath;
  runLuaFile(tableName, path, fullPath);
}

void GameLua::loadStartUpScript(const lang::String& tableName, const lang::String& path) {
  lang::String fullPath;
  bool loaded = runLuaFile(tableName, path, fullPath);
  callbacks_.loadEnded(fullPath, loaded);
}

bool GameLua::runLuaFile(const lang::String& tableName, const lang::String& path,
                         lang::String& fullPath) {
  // Set before getPath so that the log and loadEnded have a name even when resolving the path
  // fails.
  fullPath = path;
  try {
    fullPath = owner_.getPath(path);
    io::FileInputStream in(fullPath);
    // Here the script writes straight into the host's table, so one that fails halfway leaves
    // behind what it had already assigned.
    if (tableName.empty()) {
      table().compile(in);
      return true;
    }
    lua::LuaTable made(table().state());
    made.compile(in);
    // Stored only after the script has run to its end, so a failure leaves the earlier table of
    // that name in place.
    table().setTable(tableName, &made);
    return true;
  } catch (const lang::Exception& e) {
    debugPrint("Unable to load lua file %s\n", fullPath.c_str());
    e.report();
  }
  return false;
}

void GameLua::reloadGameLogic(const lang::String& fullPath) {
  try {
    int64_t time = 0;
    bool found = platform::modificationTime(fullPath.c_str(), &time);
    // A file that is not there is reported as the other scripts are (the
    // stream fails to open it) rather than taken as one not newer.
    if (!found || time > s_gameLogicTime) {
      // Recorded before the run, so an existing file that fails is not run again until it is
      // modified. After a run at time 100, a file time of 100 is skipped and 101 runs.
      s_gameLogicTime = time;
      try {
        io::FileInputStream in(fullPath);
        table().compile(in);
      } catch (const lang::Exception&) {
        debugPrint("Unable to load lua file %s\n", fullPath.c_str());
        callbacks_.loadEnded(fullPath, false);
        // Passed on to the outer handler, which reports it; updateValues is not called and the
        // loaded mark is not set.
        throw;
      }
      callbacks_.loadEnded(fullPath, true);
    }
    // Called even when the file was not newer and did not run again. If it fails, the mark below
    // is not set either.
    call("updateValues");
    gameLogicLoaded_ = true;
  } catch (const lang::Exception& e) {
    e.report();
  }
}

// Only raises the owner's flag, so the calling script continues.
void GameLua::requestExit() { owner_.quit = true; }

// The text is passed as an argument, not as the format, so percent signs in it print as they are.
void GameLua::print(const lang::String& text) { debugPrint("%s", text.c_str()); }

void GameLua::setBackgroundColor(float r, float g, float b) {
  // For example, (255, 128, 0) gives 0x00FF8000.
  backgroundColor_ = colourByte(r) << 16 | colourByte(g) << 8 | colourByte(b);
}

void GameLua::captureMouse(bool on) { owner_.getOS()->captureMouse(on); }

bool GameLua::isInFullScreenMode() const { return owner_.getOS()->isFullscreen(); }

void GameLua::setRenderState(int count, const float values[7]) {
  gr::RenderState& rs = context_->getRenderState();
  if (count >= 2) {
    rs.translationX = values[0];
    rs.translationY = values[1];
  }
  if (count >= 4) {
    rs.scaleX = values[2];
    rs.scaleY = values[3];
  }
  if (count >= 5) {
    // The angle and the four matrix entries describe the same rotation and must change together.
    // Angle 0 gives 1, 0, 0, 1, the identity.
    float a = values[4];
    rs.angle = a;
    rs.m00 = std::cos(a);
    rs.m01 = std::sin(a);
    rs.m10 = -std::sin(a);
    rs.m11 = std::cos(a);
  }
  if (count >= 7) {
    rs.pivotX = values[5];
    rs.pivotY = values[6];
  }
}

void GameLua::setLevelLimits(float left, float right) {
  // Truncation is toward zero: 12.9 becomes 12 and -3.7 becomes -3.
  physics_->setLevelLimits(lua::truncateToInt(left), lua::truncateToInt(right));
}

// The host keeps no copy of these flags. They live in the physics world, so these methods need
// physics_ to exist.
bool GameLua::editing() const { return physics_->editing(); }
void GameLua::setEditing(bool on) { physics_->setEditing(on); }
bool GameLua::levelLoading() const { return physics_->levelLoading(); }
void GameLua::setLevelLoading(bool on) { physics_->setLevelLoading(on); }
b2World* GameLua::world() const { return &physics_->world(); }

// Tests by opening the file, which closes again on return. A path that cannot be resolved counts
// as absent, just like a file that cannot be opened.
bool GameLua::checkForLuaFile(const lang::String& name) const {
  try {
    io::FileInputStream in(owner_.getPath(name));
    return true;
  } catch (const lang::Exception&) {
    return false;
  }
}

void GameLua::printGlobals() {
  lua_State* L = table().state()->lua();
  lua::LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table().ref());
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -1) != LUA_TFUNCTION) {
      // lua_tostring is kept to string keys because it would convert a number key in place and
      // upset lua_next. Keys of other types, such as booleans, are not logged.
      if (lua_type(L, -2) == LUA_TSTRING)
        debugPrint("Name: %s\n", lua_tostring(L, -2));
      else if (lua_type(L, -2) == LUA_TNUMBER)
        debugPrint("Number: %f\n", static_cast<double>(lua_tonumber(L, -2)));
    }
    lua_pop(L, 1);
  }
}

void GameLua::playVideo(const lang::String& name) { owner_.getPath(name); }

// The limit is static in PhysicsWorld, so it does not belong to this host's world alone.
void GameLua::setMaxTranslation(float value) { PhysicsWorld::setMaxTranslation(value); }

void GameLua::setWorldScale(float scale) {
  // The scale is held twice, here for the camera and in the owner as its zoom, so both are set
  // together.
  worldScale_ = scale;
  owner_.setZoom(scale);
}

void GameLua::setMaxWorldScale(float scale) { owner_.setMaxZoom(scale); }

// The OS interface takes the opposite sense: setGameOn(true) passes false.
void GameLua::setGameOn(bool on) { owner_.getOS()->setGameOff(!on); }

void GameLua::unlockAchievement(const lang::String& a, const lang::String& b) {
  debugPrint("Unlocking Quillet achievement %s %s\n", a.c_str(), b.c_str());
}

void GameLua::setTopLeft(float x, float y) {
  topLeftX_ = x;
  topLeftY_ = y;
}

void GameLua::videoFinished() {
  owner_.getOS()->activate();
  owner_.activateAudio(true);
}

void GameLua::saveSettings() {
  // A settings global that is no table leaves the file as it is.
  lua::LuaTable settings = table().getTable("settings");
  // If settings.lua could not be read at start, the table in memory began empty, and writing it
  // would destroy the user's stored settings.
  if (mayReplaceUserFile("settings.lua"))
    saveLuaTable(&settings, "settings.lua", io::AtomicFileOutputStream::USER_FOLDER);
}
