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
#include "physics/PhysicsWorld.h"
#include "physics/RollingSounds.h"
#include "platform/File.h"

namespace {

// Collisions change nothing while a level loads; the flag goes on every way out.
class LevelLoading {
public:
  explicit LevelLoading(PhysicsWorld& physics) : physics_(physics) {
    physics_.setLevelLoading(true);
  }
  ~LevelLoading() { physics_.setLevelLoading(false); }
  LevelLoading(const LevelLoading&) = delete;
  LevelLoading& operator=(const LevelLoading&) = delete;

private:
  PhysicsWorld& physics_;
};

} // namespace

void GameLua::loadLevel(const lang::String& name) {
  physics_->resetAccumulator();
  rolling_->forget();
  LevelLoading loading(*physics_);

  debugPrint("Loading blocks...\n");
  lang::String scriptPath = table().getString("scriptPath");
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
  try {
    lua::LuaTable level(table().state());
    io::FileInputStream in(io::PathName(owner_.getPath(name + ".lua")).path());
    level.compileSource(in);
    table().setTable("loadedObjects", &level);
  } catch (const lua::InterruptedException&) {
    throw;
  } catch (...) {
    // The objects of the level before are gone: so is their description.
    debugNotice("Unable to load level.\n");
    table().remove("loadedObjects");
  }
}

void GameLua::saveLevel(const lang::String& name) {
  io::checkConfinedName("saveLevel", name);
  ::saveLevel(objects_, owner_.getPath(name + ".lua"));
}

void GameLua::saveLuaFile(const lang::String& file, const lang::String& tableName,
                          bool appData) {
  io::checkConfinedName("saveLuaFile", file);
  if (appData) {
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
