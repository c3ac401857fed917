#include "lua/LuaObject.h"

#include "lua/LuaStackRestore.h"

namespace lua {

LuaObject::LuaObject(LuaState* state) : LuaTable(state) {
  if (!state)
    return;
  lua_State* L = state->lua();
  LuaStackRestore restore(L);
  push();
  lua_pushlightuserdata(L, static_cast<LuaObject*>(this));
  lua_rawseti(L, -2, 0);
  lua_pushstring(L, "_G");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_rawset(L, -3);
  lua_pushstring(L, "this");
  lua_pushvalue(L, -2);
  lua_rawset(L, -3);
}

void LuaObject::registerMethod(const char* name, const MethodBinding& binding,
                               lua_CFunction adapter) {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  push();
  lua_pushstring(L, name);
  lua_pushlightuserdata(L, binding.object);
  void* method = lua_newuserdata(L, static_cast<size_t>(binding.methodSize));
  std::memcpy(method, binding.method, static_cast<size_t>(binding.methodSize));
  lua_pushcclosure(L, adapter, 2);
  lua_settable(L, -3);
}

} // namespace lua
