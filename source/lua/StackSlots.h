#ifndef LUA_STACKSLOTS_H
#define LUA_STACKSLOTS_H

// Direct reads of the running native call's arguments and upvalues, for the
// bridge's per-call paths: the same values that lua_type, lua_tolstring,
// lua_tonumber and lua_touserdata reach, without the general index
// translation. Private to the bridge; everything else uses the Lua API.
#include "lobject.h"
#include "lstate.h"

namespace lua {

// Argument index (1 is the first) of the running native call, or null when
// index is not positive or lies past the top (LUA_TNONE).
inline const TValue* argumentSlot(lua_State* L, int index) {
  if (index <= 0)
    return nullptr;
  const TValue* slot = L->base + (index - 1);
  return slot < L->top ? slot : nullptr;
}

// Upvalue n (1 is the first) of the running native closure; n must not
// exceed the closure's upvalue count.
inline const TValue* upvalueSlot(lua_State* L, int n) {
  return &clvalue(L->ci->func)->c.upvalue[n - 1];
}

// What lua_touserdata answers for the value: a light userdata's pointer, a
// full userdata's block, else null.
inline void* userdataOf(const TValue* value) {
  if (ttislightuserdata(value))
    return pvalue(value);
  if (ttisuserdata(value))
    return rawuvalue(value) + 1;
  return nullptr;
}

} // namespace lua

#endif
