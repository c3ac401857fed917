#include "RunningScript.h"

#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "LuaInternals.h"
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
// An xpcall's handler is not called for it: the hook runs with hooks off,
// and so would the handler, which a loop would then hold for ever.
void raiseInterrupted(lua_State* L, lua_Debug*) {
  LuaState::pushScriptPlace(L);
  lua_pushliteral(L, "interrupted");
  lua_concat(L, 2);
  setErrorHandlerAside(L);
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

// The base library's coroutine steps (lbaselib.c), so that a resume costs
// the one C level that the base library's does.

const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};
enum { CO_RUN, CO_SUS, CO_NOR, CO_DEAD };

int statusOf(lua_State* L, lua_State* co) {
  if (L == co)
    return CO_RUN;
  switch (lua_status(co)) {
  case LUA_YIELD:
    return CO_SUS;
  case 0: {
    lua_Debug ar;
    if (lua_getstack(co, 0, &ar) > 0)
      return CO_NOR; // it resumed another one
    return lua_gettop(co) == 0 ? CO_DEAD : CO_SUS;
  }
  default:
    return CO_DEAD; // it failed
  }
}

// Resumes co with the narg values on top of L: pushes what it yields or
// returns and gives their count, or pushes its error and gives -1. Inside a
// marked call, co is the running thread until it yields, returns or fails.
int resumeOn(lua_State* L, lua_State* co, int narg) {
  int status = statusOf(L, co);
  if (!lua_checkstack(co, narg))
    luaL_error(L, "too many arguments to resume");
  if (status != CO_SUS) {
    lua_pushfstring(L, "cannot resume %s coroutine", kStatusNames[status]);
    return -1;
  }
  lua_xmove(L, co, narg);
  lua_setlevel(L, co);
  if (s_running.load() == L) {
    Resumed resumed(L, co);
    status = lua_resume(co, narg);
  } else {
    status = lua_resume(co, narg);
  }
  if (status != 0 && status != LUA_YIELD) {
    lua_xmove(co, L, 1);
    return -1;
  }
  int results = lua_gettop(co);
  if (!lua_checkstack(L, results + 1))
    luaL_error(L, "too many results to resume");
  lua_xmove(co, L, results);
  return results;
}

// coroutine.resume.
int resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int results = resumeOn(L, co, lua_gettop(L) - 1);
  if (results < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(results + 1));
  return results + 1;
}

// The function coroutine.wrap returns: resumes its coroutine (upvalue 1)
// and gives what it yields or returns, or raises its error. A string from
// the interpreter gets the place of the call in front, as the base
// library's has it; a stop is placed already, and the error of a native
// function keeps its place and its engine exception.
int resumeWrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  int results = resumeOn(L, co, lua_gettop(L));
  if (results >= 0)
    return results;
  if (lua_isstring(L, -1) && !s_interrupted.load() && !LuaState::isNativeError(L, -1)) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// coroutine.create's steps.
int newCoroutine(lua_State* L) {
  lua_State* co = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  return 1;
}

// coroutine.wrap.
int wrap(lua_State* L) {
  newCoroutine(L);
  lua_pushcclosure(L, resumeWrapped, 1);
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
  lua_pushcfunction(L, resume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, wrap);
  lua_setfield(L, -2, "wrap");
}

} // namespace lua
