#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

#include "lua.h"

namespace lua {

// Saves the stack top of L and sets it back when the scope ends, also while
// an exception unwinds. Every operation that pushes onto the stack takes one.
class LuaStackRestore {
public:
  explicit LuaStackRestore(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~LuaStackRestore() { lua_settop(L_, top_); }

  LuaStackRestore(const LuaStackRestore&) = delete;
  LuaStackRestore& operator=(const LuaStackRestore&) = delete;

private:
  lua_State* L_;
  int top_;
};

} // namespace lua

#endif
