#include "ThreadHooks.h"

#include <atomic>
#include <vector>

namespace lua {

namespace hooks {

namespace {

const int STOP_MASK = LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT;

// What the clients ask of one thread's hook.
struct Requests {
  lua_State* L;
  lua_Hook onCall;
  lua_Hook onCount;
  int count;
};

// Threads with a request: few (the profiled ones). Main thread only.
std::vector<Requests> s_threads;
// Where call and return events go, also those of threads that inherited
// the mask of a profiled one; the function itself tells whether it times.
lua_Hook s_onCall = nullptr;

// Read by the signal handler: lock-free atomics.
std::atomic<lua_State*> s_stopped(nullptr);
std::atomic<lua_Hook> s_onStop(nullptr);

Requests* find(lua_State* L) {
  for (Requests& r : s_threads)
    if (r.L == L)
      return &r;
  return nullptr;
}

Requests& findOrAdd(lua_State* L) {
  if (Requests* r = find(L))
    return *r;
  s_threads.push_back(Requests{L, nullptr, nullptr, 0});
  return s_threads.back();
}

void dropIfEmpty(lua_State* L) {
  for (auto it = s_threads.begin(); it != s_threads.end(); ++it)
    if (it->L == L) {
      if (!it->onCall && !it->onCount)
        s_threads.erase(it);
      return;
    }
}

void dispatch(lua_State* L, lua_Debug* ar) {
  if (L == s_stopped.load()) {
    s_onStop.load()(L, ar);
    return;
  }
  if (ar->event != LUA_HOOKCOUNT) {
    if (s_onCall)
      s_onCall(L, ar);
  } else if (const Requests* r = find(L)) {
    if (r->onCount)
      r->onCount(L, ar);
  }
}

void setStopHook(lua_State* L) { lua_sethook(L, dispatch, STOP_MASK, 1); }

// Sets L's hook to what is asked of it.
void apply(lua_State* L) {
  const Requests* r = find(L);
  int mask = 0;
  if (r && r->onCall)
    mask |= LUA_MASKCALL | LUA_MASKRET;
  if (r && r->onCount)
    mask |= LUA_MASKCOUNT;
  if (mask)
    lua_sethook(L, dispatch, mask, r->onCount ? r->count : 0);
  else
    lua_sethook(L, nullptr, 0, 0);
  // A stop that arrived meanwhile may have been written over.
  if (L == s_stopped.load())
    setStopHook(L);
}

} // namespace

void setCallHook(lua_State* L, lua_Hook onCall) {
  findOrAdd(L).onCall = onCall;
  if (onCall)
    s_onCall = onCall;
  dropIfEmpty(L);
  apply(L);
}

void setCountHook(lua_State* L, lua_Hook onCount, int count) {
  Requests& r = findOrAdd(L);
  r.onCount = onCount;
  r.count = onCount ? count : 0;
  dropIfEmpty(L);
  apply(L);
}

void stop(lua_State* L, lua_Hook onStop) {
  s_onStop.store(onStop);
  s_stopped.store(L);
  setStopHook(L);
}

void moveStop(lua_State* L) {
  lua_State* before = s_stopped.exchange(L);
  if (before && before != L)
    apply(before);
  setStopHook(L);
}

void endStop() {
  if (lua_State* L = s_stopped.exchange(nullptr))
    apply(L);
}

} // namespace hooks

} // namespace lua
