// The call-time profiler, built on the interpreter's call and return hooks.
//
// Each thread keeps a stack of the calls that are being timed, each with the
// depth of its activation record. The time between two hook events is
// charged as local time to the call on top of the thread that was running;
// a call's total time runs from its call event to its return event and is
// counted once for nested (recursive) activations. Records whose activation
// was unwound by an error end at the next event of a shallower call. A tail
// call ends the record of the function it replaces.
#include "lua/Profiler.h"

#include "lauxlib.h"
#include "platform/Clock.h"
#include "ThreadHooks.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace lua {

namespace {

const char kProfilerMeta[] = "trebuchet.profiler";
char kProfilerKey;

struct Record {
  int level;
  std::string source;
  std::string name;
  int lineDefined;
  int currentLine;
  double localTime;
  double totalTime;
  int active;
};

struct Call {
  int record;
  int depth;
  double start;
};

class Profiler {
public:
  bool running = false;
  bool paused = false;
  std::string name;
  // The thread that started it, kept from collection by a registry
  // reference while its calls are timed.
  lua_State* thread = nullptr;
  int threadRef = LUA_NOREF;

  void start(const std::string& fileName) {
    reset();
    name = fileName;
    running = true;
    last_ = now();
  }

  void pause() {
    if (!paused) {
      charge(now());
      pausedAt_ = clock();
      paused = true;
    }
  }

  void resume() {
    if (paused) {
      pausedFor_ += clock() - pausedAt_;
      paused = false;
      last_ = now();
    }
  }

  void event(lua_State* L, lua_Debug* ar) {
    double t = now();
    charge(t);
    last_ = t;
    lastThread_ = L;
    std::vector<Call>& calls = threads_[L];
    if (ar->event == LUA_HOOKCALL) {
      unwind(calls, ar->i_ci, t);
      if (!lua_getinfo(L, "Snf", ar))
        return;
      const void* function = lua_topointer(L, -1);
      lua_pop(L, 1);
      int r = find(ar, function);
      records_[r].active++;
      calls.push_back(Call{r, ar->i_ci, t});
    } else if (ar->event == LUA_HOOKRET) {
      unwind(calls, ar->i_ci + 1, t);
      if (!calls.empty() && calls.back().depth == ar->i_ci) {
        if (lua_getinfo(L, "l", ar))
          records_[calls.back().record].currentLine = ar->currentline;
        finish(calls, t);
      }
    }
  }

  // Ends every timed call and writes the records; false when the file could not be written.
  bool stop(std::string& error) {
    double t = now();
    charge(t);
    for (auto& entry : threads_)
      unwind(entry.second, 0, t);
    running = false;
    paused = false;
    std::string path = "lprof_" + name + ".out";
    std::FILE* f = std::fopen(path.c_str(), "w");
    bool ok = f != nullptr;
    if (f) {
      ok = std::fprintf(f, "level\tsource\tfunction\tlinedefined\tcurrentline\tlocal\ttotal\n") > 0;
      for (const Record& r : records_)
        ok = std::fprintf(f, "%d\t%s\t%s\t%d\t%d\t%.6f\t%.6f\n", r.level, r.source.c_str(),
                          r.name.c_str(), r.lineDefined, r.currentLine, r.localTime,
                          r.totalTime) > 0 && ok;
      ok = std::fclose(f) == 0 && ok;
    }
    if (!ok)
      error = "cannot write " + path;
    reset();
    return ok;
  }

private:
  static double clock() {
    int64_t count = 0;
    platform::queryPerformanceCounter(&count);
    return static_cast<double>(count) / 1e6;
  }

  double now() const { return clock() - pausedFor_; }

  void reset() {
    records_.clear();
    index_.clear();
    threads_.clear();
    lastThread_ = nullptr;
    pausedFor_ = 0;
  }

  // Gives the time since the last event to the call running then.
  void charge(double t) {
    auto it = threads_.find(lastThread_);
    if (it != threads_.end() && !it->second.empty())
      records_[it->second.back().record].localTime += t - last_;
    last_ = t;
  }

  // Ends the calls at depth and deeper.
  void unwind(std::vector<Call>& calls, int depth, double t) {
    while (!calls.empty() && calls.back().depth >= depth)
      finish(calls, t);
  }

  void finish(std::vector<Call>& calls, double t) {
    Record& r = records_[calls.back().record];
    if (--r.active == 0)
      r.totalTime += t - calls.back().start;
    calls.pop_back();
  }

  int find(const lua_Debug* ar, const void* function) {
    // Lua functions by where they are defined, native ones by address.
    char where[64];
    if (ar->what && std::strcmp(ar->what, "C") == 0)
      std::snprintf(where, sizeof where, "\t%p", function);
    else
      std::snprintf(where, sizeof where, "\t%d", ar->linedefined);
    std::string key = std::string(ar->source ? ar->source : "?") + where;
    auto it = index_.find(key);
    if (it != index_.end()) {
      Record& r = records_[it->second];
      if (r.name == "?" && ar->name)
        r.name = ar->name;
      return it->second;
    }
    Record r{ar->i_ci, ar->source ? ar->source : "?", ar->name ? ar->name : "?", ar->linedefined,
             ar->currentline, 0.0, 0.0, 0};
    // Tabs and line breaks would split the record.
    for (std::string* s : {&r.source, &r.name})
      for (char& c : *s)
        if (c == '\t' || c == '\n' || c == '\r')
          c = ' ';
    records_.push_back(r);
    index_.emplace(key, static_cast<int>(records_.size() - 1));
    return static_cast<int>(records_.size() - 1);
  }

  std::vector<Record> records_;
  std::unordered_map<std::string, int> index_;
  std::unordered_map<lua_State*, std::vector<Call>> threads_;
  lua_State* lastThread_ = nullptr;
  double last_ = 0;
  double pausedAt_ = 0;
  double pausedFor_ = 0;
};

Profiler* profilerOf(lua_State* L) {
  lua_pushlightuserdata(L, &kProfilerKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  Profiler* p = static_cast<Profiler*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return p;
}

void hook(lua_State* L, lua_Debug* ar) {
  Profiler* p = profilerOf(L);
  if (!p || !p->running || p->paused)
    return;
  try {
    p->event(L, ar);
  } catch (const std::exception&) {
    // Out of memory: the profile misses this event.
  }
}

int fail(lua_State* L, const char* text) {
  lua_pushnil(L);
  lua_pushstring(L, text);
  return 2;
}

int start(lua_State* L) {
  Profiler* p = profilerOf(L);
  if (!p)
    return fail(L, "profiler not available");
  if (p->running)
    return fail(L, "profiler already started");
  size_t n = 3;
  const char* name = "lua";
  if (!lua_isnoneornil(L, 1)) {
    if (lua_type(L, 1) != LUA_TSTRING)
      return fail(L, "profiler name must be a string");
    name = lua_tolstring(L, 1, &n);
  }
  if (n == 0 || n > 200 || std::strlen(name) != n || std::strpbrk(name, "/\\:") != nullptr)
    return fail(L, "profiler name must be 1 to 200 bytes without path separators");
  try {
    p->start(std::string(name, n));
  } catch (const std::exception&) {
    return fail(L, "not enough memory");
  }
  lua_pushthread(L);
  p->threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
  p->thread = L;
  hooks::setCallHook(L, hook);
  lua_pushboolean(L, 1);
  return 1;
}

// Ends the call events of the thread that started p.
void release(lua_State* L, Profiler* p) {
  if (!p->thread)
    return;
  hooks::setCallHook(p->thread, nullptr);
  luaL_unref(L, LUA_REGISTRYINDEX, p->threadRef);
  p->thread = nullptr;
  p->threadRef = LUA_NOREF;
}

int stop(lua_State* L) {
  Profiler* p = profilerOf(L);
  if (!p || !p->running)
    return fail(L, "profiler not started");
  release(L, p);
  std::string error;
  bool ok;
  try {
    ok = p->stop(error);
  } catch (const std::exception&) {
    ok = false;
    error = "not enough memory";
  }
  if (!ok)
    return fail(L, error.c_str());
  lua_pushboolean(L, 1);
  return 1;
}

int pause(lua_State* L) {
  Profiler* p = profilerOf(L);
  if (!p || !p->running)
    return fail(L, "profiler not started");
  p->pause();
  lua_pushboolean(L, 1);
  return 1;
}

int resume(lua_State* L) {
  Profiler* p = profilerOf(L);
  if (!p || !p->running)
    return fail(L, "profiler not started");
  p->resume();
  lua_pushboolean(L, 1);
  return 1;
}

int collect(lua_State* L) {
  Profiler* p = static_cast<Profiler*>(lua_touserdata(L, 1));
  release(L, p);
  p->~Profiler();
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"start", start}, {"stop", stop}, {"pause", pause}, {"resume", resume}, {nullptr, nullptr}};

} // namespace

int openProfiler(lua_State* L) {
  lua_pushlightuserdata(L, &kProfilerKey);
  void* block = lua_newuserdata(L, sizeof(Profiler));
  new (block) Profiler();
  luaL_newmetatable(L, kProfilerMeta);
  lua_pushcfunction(L, collect);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  luaL_register(L, PROFILER_LIBRARY, kFunctions);
  return 1;
}

} // namespace lua
