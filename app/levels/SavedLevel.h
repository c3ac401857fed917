#ifndef APP_LEVELS_SAVEDLEVEL_H
#define APP_LEVELS_SAVEDLEVEL_H

#include "lang/String.h"

namespace lua {
class LuaTable;
}

// The level as a level file holds it, made from the scripts' objects table.
// Each field is taken only when objects holds it with the type given:
// "theme" (string), "birdCameraData", "castleCameraData" (tables, the same
// tables whole), "physicsToWorld" (number), "joints", "counts" (tables),
// "doNotWaitForMovingObjects" (boolean). "world" is always there: for every
// entry of objects.world whose value is a table, in traversal order, a new
// table under the same key with the object's "angle", "x", "y" (numbers),
// "name", "definition" (strings), and "owner" and "startNumber" when they
// are numbers; nothing else of the object. A world that is no table gives
// the empty one. A world entry whose key is not a string throws the state's
// type message, one without the five fields the getter's lua::LuaException.
lua::LuaTable savedLevel(const lua::LuaTable& objects);

// savedLevel(objects) as Lua source (the table writer's form of a whole
// file) into the file at path, which takes the new bytes whole or keeps its
// old ones (saveLuaTable). The level is made before the file is opened.
void saveLevel(const lua::LuaTable& objects, const lang::String& path);

#endif
