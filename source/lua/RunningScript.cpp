#include "RunningScript.h"

#include "lua.h"
#include "lua/LuaState.h"
#include "LuaInternals.h"
#include "ThreadHooks.h"

#include <atomic>

#include <pthread.h>

namespace lua {

namespace {

// The thread that runs a script of a marked call (the call's own, or a
// coroutine resumed in it), and whether a stop has been taken in the call.
// Written on the main thread, read by the signal handler on it: lock-free
// atomics, so both are safe in the handler.
std::atomic<lua_State*> s_running(nullptr);
std::atomic<bool> s_interrupted(false);
// The thread of the process that runs the marked call: the resumes of
// another (its interpreters' coroutines) are not followed.
std::atomic<pthread_t> s_marking;

bool onMarkingThread() { return pthread_equal(pthread_self(), s_marking.load()) != 0; }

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

// Key of the registry entry that holds an interpreter's ResumedThreads.
char kResumedKey;

// The interpreter's note (luai_onresume): co starts running (entering), or
// stops, having yielded, returned or failed. Inside a marked call of co's
// interpreter, co is the running thread until then, and the one that ran
// before it after.
void onResume(lua_State* co, int entering) {
  ResumedThreads* resumed = static_cast<ResumedThreads*>(registryPointer(co, &kResumedKey));
  if (!resumed)
    return;
  if (entering) {
    lua_State* from = s_running.load();
    if (from && !onMarkingThread())
      from = nullptr;
    resumed->push(from);
    if (from)
      enter(co);
    return;
  }
  if (lua_State* from = resumed->pop())
    enter(from);
}

// The interpreter's question (luai_isplaced) for coroutine.wrap: whether
// the error it raises again names its place already. A stop is placed
// already, and the error of a native function keeps its place and its
// engine exception.
int isPlaced(lua_State* L) { return RunningScript::interrupted() || LuaState::isNativeError(L, -1); }

} // namespace

RunningScript::RunningScript(lua_State* L) : L_(nullptr) {
  if (s_running.load())
    return;
  L_ = L;
  s_marking.store(pthread_self());
  s_running.store(L);
}

RunningScript::~RunningScript() {
  if (!L_)
    return;
  s_running.store(nullptr);
  if (s_interrupted.exchange(false))
    hooks::endStop();
}

bool RunningScript::interrupted() { return s_interrupted.load() && onMarkingThread(); }

bool RunningScript::interrupt() {
  lua_State* L = s_running.load();
  if (!L)
    return false;
  s_interrupted.store(true);
  hooks::stop(L, raiseInterrupted);
  return true;
}

void RunningScript::trackCoroutines(lua_State* L, ResumedThreads& resumed) {
  luai_onresume = onResume;
  luai_isplaced = isPlaced;
  lua_pushlightuserdata(L, &kResumedKey);
  lua_pushlightuserdata(L, &resumed);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace lua
