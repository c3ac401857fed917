/*
 * Builds a reduced copy of the scripts' objects table and saves it as a level file. Optional
 * fields pass through copyField, which skips a wrong type, while each world entry is rebuilt by
 * savedObject, which throws when a required field cannot be read. The finished table then goes to
 * saveLuaTable.
 */
#include "levels/SavedLevel.h"

#include "levels/SavedLuaFile.h"
#include "lua.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// to[key] = from[key] when that has the type.
void copyField(lua::LuaTable& to, const lua::LuaTable& from, const char* key, int type) {
  // Compares the type itself, so a string such as "3" is not taken for a number.
  if (from.getType(key) != type)
    return;
  switch (type) {
  case LUA_TSTRING:
    to.setString(key, from.getString(key));
    break;
  case LUA_TNUMBER:
    to.setNumber(key, from.getNumber(key));
    break;
  case LUA_TBOOLEAN:
    to.setBoolean(key, from.getBoolean(key));
    break;
  case LUA_TTABLE: {
    lua::LuaTable table = from.getTable(key);
    to.setTable(key, &table);
    break;
  }
  }
}

lua::LuaTable savedObject(const lua::LuaTable& object) {
  // The new table must belong to the same Lua state as the object, since it is later stored beside
  // values from that state.
  lua::LuaTable saved(object.state());
  saved.setNumber("angle", object.getNumber("angle"));
  saved.setNumber("x", object.getNumber("x"));
  saved.setNumber("y", object.getNumber("y"));
  saved.setString("name", object.getString("name"));
  saved.setString("definition", object.getString("definition"));
  copyField(saved, object, "owner", LUA_TNUMBER);
  copyField(saved, object, "startNumber", LUA_TNUMBER);
  return saved;
}

} // namespace

lua::LuaTable savedLevel(const lua::LuaTable& objects) {
  lua::LuaTable level(objects.state());
  copyField(level, objects, "theme", LUA_TSTRING);
  copyField(level, objects, "birdCameraData", LUA_TTABLE);
  copyField(level, objects, "castleCameraData", LUA_TTABLE);
  copyField(level, objects, "physicsToWorld", LUA_TNUMBER);
  copyField(level, objects, "joints", LUA_TTABLE);
  copyField(level, objects, "counts", LUA_TTABLE);
  copyField(level, objects, "doNotWaitForMovingObjects", LUA_TBOOLEAN);
  lua::LuaTable world(objects.state());
  if (objects.getType("world") == LUA_TTABLE) {
    lua::LuaTable source = objects.getTable("world");
    for (lua::LuaTable::Iterator it(source); it.next();) {
      if (it.valueType() != LUA_TTABLE)
        continue;
      // Declared outside the try so that the handler can tell how far the entry got. If reading
      // the key threw, name is still empty and the error names objects.world; an entry "block1"
      // without "x" is reported as objects.world.block1.
      lang::String name;
      try {
        name = it.stringKey();
        lua::LuaTable saved = savedObject(it.tableValue());
        // Goes into the new world table and not into source, since adding keys to a table during
        // its traversal is not allowed in Lua.
        world.setTable(name, &saved);
      } catch (const lua::LuaException& e) {
        lang::String table = name.empty() ? lang::String("objects.world") : "objects.world." + name;
        // An entry is saved under its key: a key of another type is the cause.
        if (it.keyType() != LUA_TSTRING)
          table = table + " (a key is a " + lua::LuaState::getTypeName(it.keyType()) +
                  " where an object's name must be)";
        throw lua::readError(e, table, "saveLevel");
      }
    }
  }
  level.setTable("world", &world);
  return level;
}

void saveLevel(const lua::LuaTable& objects, const lang::String& path) {
  lua::LuaTable level = savedLevel(objects);
  saveLuaTable(&level, path, io::AtomicFileOutputStream::DATA_FOLDER);
}
