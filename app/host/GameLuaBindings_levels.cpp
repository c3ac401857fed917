// The functions on levels, saved Lua files and folders.
#include "GameLuaBindings.h"

#include "host/GameLua.h"

void GameLuaBindings::loadLevel(const lang::String& name) { host_.loadLevel(name); }
void GameLuaBindings::saveLevel(const lang::String& name) { host_.saveLevel(name); }

// With appData true, the host writes under the bare file name in the user folder, provided
// mayReplaceUserFile agrees. With false, the name first goes through the application's path to the
// data folder.
void GameLuaBindings::saveLuaFile(const lang::String& file, const lang::String& tableName,
                                  bool appData) {
  host_.saveLuaFile(file, tableName, appData);
}

void GameLuaBindings::createDirectory(const lang::String& name) { host_.createDirectory(name); }
bool GameLuaBindings::checkDirectory(const lang::String& name) { return host_.checkDirectory(name); }
