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
  lua_Hook atLimit;
  int count;
};

// Threads with a request: few (the profiled one, the one that runs a data
// chunk). Main thread only.
std::vector<Requests> s_threads;
// Where call and return events go, also those of threads that inherited
// the mask of a profiled one; the function itself tells whether it times.
lua_Hook s_onCall = nullptr;

// Read by the signal handler: lock-free atomics.
std::atomic<lua_State*> s_stopped(nullptr);
std::atomic<lua_Hook> s_onStop(nullptr);
std::atomic<int> s_limits(0); // count limits that run now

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
      if (!it->onCall && !it->atLimit)
        s_threads.erase(it);
      return;
    }
}

void dispatch(lua_State* L, lua_Debug* ar) {
  if (L == s_stopped.load() && s_limits.load() == 0) {
    s_onStop.load()(L, ar);
    return;
  }
  if (ar->event == LUA_HOOKCOUNT) {
    Requests* r = find(L);
    if (r && r->atLimit)
      r->atLimit(L, ar);
  } else if (s_onCall) {
    s_onCall(L, ar);
  }
}

void setStopHook(lua_State* L) { lua_sethook(L, dispatch, STOP_MASK, 1); }

// Sets L's hook to what is asked of it.
void apply(lua_State* L) {
  const Requests* r = find(L);
  int mask = 0;
  int count = 0;
  if (r && r->onCall)
    mask |= LUA_MASKCALL | LUA_MASKRET;
  if (r && r->atLimit) {
    mask |= LUA_MASKCOUNT;
    count = r->count;
  }
  lua_sethook(L, mask ? dispatch : nullptr, mask, count);
  // A stop that arrived meanwhile may have been written over.
  if (L == s_stopped.load() && s_limits.load() == 0)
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

CountLimit::CountLimit(lua_State* L, int count, lua_Hook atLimit) : L_(L) {
  Requests& r = findOrAdd(L);
  outerCount_ = r.count;
  outerAtLimit_ = r.atLimit;
  r.count = count;
  r.atLimit = atLimit;
  s_limits.fetch_add(1);
  apply(L);
}

CountLimit::~CountLimit() {
  if (Requests* r = find(L_)) {
    r->count = outerCount_;
    r->atLimit = outerAtLimit_;
  }
  dropIfEmpty(L_);
  apply(L_);
  if (s_limits.fetch_sub(1) == 1)
    if (lua_State* stopped = s_stopped.load())
      setStopHook(stopped);
}

void stop(lua_State* L, lua_Hook onStop) {
  s_onStop.store(onStop);
  s_stopped.store(L);
  if (s_limits.load() == 0)
    setStopHook(L);
}

void moveStop(lua_State* L) {
  lua_State* before = s_stopped.exchange(L);
  if (before && before != L)
    apply(before);
  if (s_limits.load() == 0)
    setStopHook(L);
}

void endStop() {
  if (lua_State* L = s_stopped.exchange(nullptr))
    apply(L);
}

} // namespace hooks

} // namespace lua
