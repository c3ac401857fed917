#ifndef APP_LEVELS_SAVEDLUAFILE_H
#define APP_LEVELS_SAVEDLUAFILE_H

#include "io/AtomicFileOutputStream.h"
#include "lang/String.h"

namespace lua {
class LuaTable;
}

// Saves the table stored under tableName in tables as Lua source (the
// table writer's form of a whole file) into fileName, which takes the new
// bytes whole or keeps its old ones; a missing table leaves the file empty.
// fileName is a path as given (DATA_FOLDER) or a name in the per-user
// folder (USER_FOLDER). Throws the stream's "Failed to open {0} for
// writing" and its write errors, and the writer's lua::LuaException; the
// file then keeps its old bytes and no temporary file stays behind.
void saveLuaFile(const lua::LuaTable& tables, const lang::String& tableName,
                 const lang::String& fileName, io::AtomicFileOutputStream::Folder folder);
// The same for the table itself (null: the empty file).
void saveLuaTable(const lua::LuaTable* table, const lang::String& fileName,
                  io::AtomicFileOutputStream::Folder folder);

#endif
