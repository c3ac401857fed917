#include "RunningScript.h"

#include "lua.h"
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

// The threads that ran when the coroutines that run now were resumed,
// innermost last (null: outside a marked call). Resumes nest: each costs a
// C level, and the interpreter refuses one past LUAI_MAXCCALLS levels; a
// deeper nesting (interpreters resumed inside one another's coroutines) is
// not followed.
const int MAX_RESUMED = 4 * LUAI_MAXCCALLS;
lua_State* s_resumers[MAX_RESUMED];
int s_resumed = 0;

// The interpreter's note (luai_onresume): co starts running (entering), or
// stops, having yielded, returned or failed. Inside a marked call, co is
// the running thread until then, and the one that ran before it after.
void onResume(lua_State* co, int entering) {
  if (entering) {
    lua_State* from = s_running.load();
    if (s_resumed < MAX_RESUMED)
      s_resumers[s_resumed] = from;
    ++s_resumed;
    if (from)
      enter(co);
    return;
  }
  --s_resumed;
  lua_State* from = s_resumed < MAX_RESUMED ? s_resumers[s_resumed] : nullptr;
  if (from)
    enter(from);
}

// The interpreter's question (luai_isplaced) for coroutine.wrap: whether
// the error it raises again names its place already. A stop is placed
// already, and the error of a native function keeps its place and its
// engine exception.
int isPlaced(lua_State* L) { return s_interrupted.load() || LuaState::isNativeError(L, -1); }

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

void RunningScript::trackCoroutines() {
  luai_onresume = onResume;
  luai_isplaced = isPlaced;
}

} // namespace lua
