#include "DataChunkRun.h"

#include "lauxlib.h"

namespace lua {

DataChunkRun::DataChunkRun(lua_State* L, lua_Hook atLimit, int limit)
    : L_(L), limit_(L, limit, atLimit), string_(LUA_NOREF), metatable_(LUA_NOREF) {
  // All strings share one metatable; a string kept in the registry gives
  // the way back to it. What allocates comes before the metatable goes.
  lua_pushliteral(L, "");
  string_ = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_rawgeti(L, LUA_REGISTRYINDEX, string_);
  if (lua_getmetatable(L, -1)) {
    metatable_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    lua_setmetatable(L, -2);
  }
  lua_pop(L, 1);
}

DataChunkRun::~DataChunkRun() {
  if (metatable_ != LUA_NOREF) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, string_);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, metatable_);
    lua_setmetatable(L_, -2);
    lua_pop(L_, 1);
    luaL_unref(L_, LUA_REGISTRYINDEX, metatable_);
  }
  luaL_unref(L_, LUA_REGISTRYINDEX, string_);
}

} // namespace lua
