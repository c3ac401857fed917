#include "RunningScript.h"

#include "lauxlib.h"

#include <atomic>

namespace lua {

namespace {

// Written on the main thread, read by the signal handler on it: lock-free
// atomics, so both are safe in the handler.
std::atomic<lua_State*> s_running(nullptr);
std::atomic<bool> s_interrupted(false);

// "interrupted" with the place in the innermost script function, as the
// interpreter's own errors have it (the hook may fire in a native's return).
void raiseInterrupted(lua_State* L, lua_Debug*) {
  lua_Debug ar;
  int level = 0;
  for (; lua_getstack(L, level, &ar); ++level)
    if (lua_getinfo(L, "l", &ar) && ar.currentline > 0)
      break;
  luaL_where(L, level);
  lua_pushliteral(L, "interrupted");
  lua_concat(L, 2);
  lua_error(L);
}

} // namespace

RunningScript::RunningScript(lua_State* L) : L_(nullptr) {
  if (s_running.load(std::memory_order_relaxed))
    return;
  L_ = L;
  s_running.store(L, std::memory_order_relaxed);
}

RunningScript::~RunningScript() {
  if (!L_)
    return;
  s_running.store(nullptr, std::memory_order_relaxed);
  if (s_interrupted.exchange(false, std::memory_order_relaxed))
    lua_sethook(L_, nullptr, 0, 0);
}

bool RunningScript::interrupt() {
  lua_State* L = s_running.load(std::memory_order_relaxed);
  if (!L)
    return false;
  s_interrupted.store(true, std::memory_order_relaxed);
  lua_sethook(L, raiseInterrupted, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
  return true;
}

} // namespace lua
