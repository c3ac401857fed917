#include "RunningScript.h"

#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "ThreadHooks.h"

#include <atomic>

namespace lua {

namespace {

// The thread that runs a script of a marked call (the call's own, or a
// coroutine resumed in it), and whether a stop has been taken in the call.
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

// L runs from now on; a stop taken goes over to it.
void enter(lua_State* L) {
  s_running.store(L);
  if (s_interrupted.load())
    hooks::moveStop(L);
}

// L runs co until co yields, returns or fails, also when an error leaves.
class Resumed {
public:
  Resumed(lua_State* L, lua_State* co) : L_(L) { enter(co); }
  ~Resumed() { enter(L_); }

  Resumed(const Resumed&) = delete;
  Resumed& operator=(const Resumed&) = delete;

private:
  lua_State* L_;
};

// coroutine.resume: the base library's (upvalue 1), with the thread it
// resumes noted as the running one. Only inside a marked call: outside one
// no stop is taken.
int resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  if (s_running.load() == L) {
    Resumed resumed(L, co);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  } else {
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  }
  return lua_gettop(L);
}

// The function coroutine.wrap returns: resumes its coroutine (upvalue 2)
// through resume (upvalue 1) and gives what it yields or returns, or raises
// its error, a message with the place of the call in front.
int resumeWrapped(lua_State* L) {
  int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 2);
  lua_call(L, n + 1, LUA_MULTRET);
  if (!lua_toboolean(L, 1)) {
    lua_settop(L, 2);
    if (lua_isstring(L, 2)) {
      luaL_where(L, 1);
      lua_insert(L, 2);
      lua_concat(L, 2);
    }
    lua_error(L);
  }
  return lua_gettop(L) - 1;
}

// coroutine.wrap: a coroutine of coroutine.create (upvalue 1) in a
// function that resumes it through resume (upvalue 2).
int wrap(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, -2);
  lua_pushcclosure(L, resumeWrapped, 2);
  return 1;
}

} // namespace

RunningScript::RunningScript(lua_State* L) : L_(nullptr) {
  if (s_running.load())
    return;
  L_ = L;
  s_running.store(L);
}

RunningScript::~RunningScript() {
  if (!L_)
    return;
  s_running.store(nullptr);
  if (s_interrupted.exchange(false))
    hooks::endStop();
}

bool RunningScript::interrupted() { return s_interrupted.load(); }

bool RunningScript::interrupt() {
  lua_State* L = s_running.load();
  if (!L)
    return false;
  s_interrupted.store(true);
  hooks::stop(L, raiseInterrupted);
  return true;
}

void RunningScript::trackCoroutines(lua_State* L) {
  LuaStackRestore restore(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
  lua_getfield(L, -1, "resume");
  lua_pushcclosure(L, resume, 1);
  lua_getfield(L, -2, "create");
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, wrap, 2);
  lua_setfield(L, -3, "wrap");
  lua_setfield(L, -2, "resume");
}

} // namespace lua
