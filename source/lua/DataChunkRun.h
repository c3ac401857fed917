#ifndef LUA_DATACHUNKRUN_H
#define LUA_DATACHUNKRUN_H

#include "lua.h"
#include "ThreadHooks.h"

namespace lua {

// What a data chunk (a per-user file: data, not a program) runs under, for
// the length of the scope: a count hook that fires once limit instructions
// have run, and no string methods. The chunk's environment is then all it
// reaches: no library function, whose time no hook bounds (a string pattern
// can backtrack for hours), can be called. A stop signal waits for the end
// of the run, and the strings' metatable comes back then.
class DataChunkRun {
public:
  DataChunkRun(lua_State* L, lua_Hook atLimit, int limit);
  ~DataChunkRun();

  DataChunkRun(const DataChunkRun&) = delete;
  DataChunkRun& operator=(const DataChunkRun&) = delete;

private:
  lua_State* L_;
  hooks::CountLimit limit_;
  int string_;    // registry references: a string and the strings' metatable
  int metatable_;
};

} // namespace lua

#endif
