/*
 * Writes a Lua table to a file through an atomic stream. The new bytes take effect at commit(), so
 * an exception from the writer skips that step and the old file stays.
 */
#include "levels/SavedLuaFile.h"

#include "lua/LuaTable.h"

void saveLuaFile(const lua::LuaTable& tables, const lang::String& tableName,
                 const lang::String& fileName, io::AtomicFileOutputStream::Folder folder) {
  if (!tables.isTable(tableName)) {
    saveLuaTable(nullptr, fileName, folder);
    return;
  }
  lua::LuaTable table = tables.getTable(tableName);
  saveLuaTable(&table, fileName, folder);
}

void saveLuaTable(const lua::LuaTable* table, const lang::String& fileName,
                  io::AtomicFileOutputStream::Folder folder) {
  io::AtomicFileOutputStream out(fileName, folder);
  // A null table writes nothing but still commits, which is what empties the file.
  if (table)
    table->write(out, 0, false);
  out.commit();
}
