#include "levels/SavedLuaFile.h"

#include "lua/LuaTable.h"

void saveLuaFile(const lua::LuaTable& tables, const lang::String& tableName,
                 const lang::String& fileName, io::AtomicFileOutputStream::Folder folder) {
  io::AtomicFileOutputStream out(fileName, folder);
  if (tables.isTable(tableName))
    tables.getTable(tableName).write(out, 0, false);
  out.commit();
}
