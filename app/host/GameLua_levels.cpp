// Loading and saving levels, saving tables as Lua files, and folders.
#include "host/GameLua.h"

#include "host/HostOwner.h"
#include "host/Particles.h"
#include "io/ConfinedName.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "levels/SavedLevel.h"
#include "levels/SavedLuaFile.h"
#include "lua/InterruptedException.h"
#include "lua/LuaException.h"
#include "physics/PhysicsWorld.h"
#include "physics/RollingSounds.h"
#include "platform/File.h"

#include <exception>

namespace {

// Collisions change nothing while a level loads; the flag goes on every way out.
class LevelLoading {
public:
  explicit LevelLoading(PhysicsWorld& physics) : physics_(physics) {
    physics_.setLevelLoading(true);
  }
  ~LevelLoading() { physics_.setLevelLoading(false); }
  // A copy's destructor would clear the flag while the level is still loading, so copying is ruled
  // out.
  LevelLoading(const LevelLoading&) = delete;
  LevelLoading& operator=(const LevelLoading&) = delete;

private:
  PhysicsWorld& physics_;
};

} // namespace

void GameLua::loadLevel(const lang::String& name) {
  physics_->resetAccumulator();
  rolling_->forget();
  // Declared at function scope, so the flag stays set through the clearing, the reading of the
  // file and the handlers below.
  LevelLoading loading(*physics_);

  debugPrint("Loading blocks...\n");
  lang::String scriptPath = table().getString("scriptPath");
  // Both tables are read again for each level, before the old objects go, so an exception from
  // either file leaves the objects in place.
  loadLuaFile("blockTable", scriptPath + "/blocks.lua");
  loadLuaFile("particleTable", scriptPath + "/particles.lua");
  PhysicsWorld::setMaxTranslation(2.f);

  debugPrint("Removing physics objects...\n");
  physics_->clear();
  particles_->effects().clear();
  particles_->effects().setSoftLimit(500, 0.5f);
  particles_->effects().setHardLimit(1000);
  trajectories_.clear();

  debugPrint("Loading level from file...\n");
  // Declared outside the try block so that the handlers can name the file. For "level1" it holds
  // "level1.lua" until the full path replaces it.
  lang::String path = name + ".lua";
  try {
    lua::LuaTable level(table().state());
    path = io::PathName(owner_.getPath(path)).path();
    io::FileInputStream in(path);
    level.compileSource(in);
    // The table is handed to the scripts after the whole file has compiled and run without an
    // exception, so loadedObjects does not get a half-read level.
    table().setTable("loadedObjects", &level);
  } catch (const lua::InterruptedException&) {
    // An interruption is no failed load. This handler stands before the general ones so that it
    // reaches the caller instead of being logged as a bad level.
    throw;
  } catch (const lang::Throwable& e) {
    levelNotLoaded(path, lua::withoutCallStack(e.getMessageText()));
  } catch (const std::exception& e) {
    levelNotLoaded(path, e.what());
  } catch (...) {
    levelNotLoaded(path, "an exception of an unknown kind");
  }
}

void GameLua::levelNotLoaded(const lang::String& path, const lang::String& cause) {
  // The line every failed load logs, then the level and why, for the player
  // as much as for the log.
  debugNotice("Unable to load level.\n");
  debugNotice("Level %s: %s\n", path.c_str(), cause.c_str());
  // The objects of the level before are gone: so is their description.
  table().remove("loadedObjects");
}

void GameLua::saveLevel(const lang::String& name) {
  // The name is checked as the script gave it, before the extension and the application's path are
  // added.
  io::checkConfinedName("saveLevel", name);
  ::saveLevel(objects_, owner_.getPath(name + ".lua"));
}

void GameLua::saveLuaFile(const lang::String& file, const lang::String& tableName,
                          bool appData) {
  io::checkConfinedName("saveLuaFile", file);
  if (appData) {
    // When mayReplaceUserFile says no, nothing is written and the call returns normally.
    if (mayReplaceUserFile(file))
      ::saveLuaFile(table(), tableName, file, io::AtomicFileOutputStream::USER_FOLDER);
  } else {
    ::saveLuaFile(table(), tableName, owner_.getPath(file),
                  io::AtomicFileOutputStream::DATA_FOLDER);
  }
}

void GameLua::createDirectory(const lang::String& name) {
  io::checkConfinedName("createDirectory", name);
  platform::makeFolder(owner_.getPath(name).c_str());
}

bool GameLua::checkDirectory(const lang::String& name) const {
  return platform::pathExists(name.c_str());
}
