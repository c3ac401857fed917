#ifndef FUZZ_SUPPORT_LUAFUZZ_H
#define FUZZ_SUPPORT_LUAFUZZ_H

// What the Lua fuzz targets share: an interpreter whose memory is bounded,
// chunks run source only with an instruction bound and no library in reach,
// and a comparable form of a table's data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/LuaDump.h"
#include "support/MemoryStreams.h"

namespace fuzz {

// An interpreter with the engine's libraries whose allocator refuses to
// grow beyond a budget, so that a chunk runs out of memory as a script error.
class BoundedLua {
public:
  static const long long MEMORY_BUDGET = 32 << 20;

  BoundedLua() : state_(new lua::LuaState), used_(0) {
    inner_ = lua_getallocf(state_->lua(), &innerData_);
    lua_setallocf(state_->lua(), &BoundedLua::alloc, this);
    // No library is reachable from a chunk: not even through the strings' metatable.
    lua_State* L = state_->lua();
    lua_pushstring(L, "");
    if (lua_getmetatable(L, -1)) {
      lua_pushnil(L);
      lua_setfield(L, -2, "__index");
    }
    lua_settop(L, 0);
  }
  ~BoundedLua() {
    // The state frees its memory through the allocator it was made with.
    lua_setallocf(state_->lua(), inner_, innerData_);
  }
  BoundedLua(const BoundedLua&) = delete;
  BoundedLua& operator=(const BoundedLua&) = delete;

  lua::LuaState& state() { return *state_; }

  // The instructions a chunk may run (in steps of 100); 0 for no bound.
  static const int INSTRUCTIONS = 20000;

  // Runs body with at most that many instructions of Lua; false when it
  // threw an engine exception.
  template <class Body>
  bool run(Body body, int instructions = INSTRUCTIONS) {
    lua_State* L = state_->lua();
    budget() = instructions / 100;
    if (instructions > 0)
      lua_sethook(L, countHook, LUA_MASKCOUNT, 100);
    bool ok = true;
    try {
      body();
    } catch (const lang::Throwable&) {
      ok = false;
    }
    lua_sethook(L, nullptr, 0, 0);
    check(lua_gettop(L) == 0);
    return ok;
  }

  // Runs the bytes as Lua source with table as its environment; false when
  // they do not compile or run.
  bool compileSource(lua::LuaTable& table, const std::string& bytes, const char* name,
                     int instructions = INSTRUCTIONS) {
    support::MemoryInputStream in(name, bytes);
    return run([&] { table.compileSource(in); }, instructions);
  }

  // The same as data (a per-user file), with no instruction bound: what the
  // check lets through runs each instruction at most once.
  bool compileData(lua::LuaTable& table, const std::string& bytes, const char* name) {
    support::MemoryInputStream in(name, bytes);
    return run([&] { table.compileData(in); }, 0);
  }

private:
  static void* alloc(void* ud, void* p, size_t osize, size_t nsize) {
    BoundedLua* b = static_cast<BoundedLua*>(ud);
    long long grow = static_cast<long long>(nsize) - static_cast<long long>(osize);
    if (grow > 0 && b->used_ + grow > MEMORY_BUDGET)
      return nullptr;
    void* q = b->inner_(b->innerData_, p, osize, nsize);
    if (q || nsize == 0)
      b->used_ += grow;
    return q;
  }

  // The hook calls left to the running chunk.
  static int& budget() {
    static int left;
    return left;
  }

  static void countHook(lua_State* L, lua_Debug*) {
    if (--budget() < 0)
      luaL_error(L, "instruction budget spent");
  }

  lang::Ptr<lua::LuaState> state_;
  lua_Alloc inner_;
  void* innerData_;
  long long used_; // since the allocator was installed: may go below 0
};

// The data in the table on top of the stack as lines of support::
// canonicalDump ("key key ... = value ", strings in hex, numbers as floats):
// what the table writer keeps, so that a written and reloaded table, in the
// engine or in stock lua5.1, gives the same lines. Keys other than strings,
// numbers and booleans, the "_G" field and values other than data are left
// out; -0 counts as 0 (the writer writes it so).
inline std::string dumpText(lua_State* L, int index) {
  char text[48];
  switch (lua_type(L, index)) {
  case LUA_TSTRING: {
    size_t n;
    const char* s = lua_tolstring(L, index, &n);
    std::string out = "S";
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(s[i]));
      out += text;
    }
    return out;
  }
  case LUA_TNUMBER: {
    float f = static_cast<float>(lua_tonumber(L, index));
    if (std::isnan(f))
      return "Nnan";
    std::snprintf(text, sizeof text, "N%.9g", static_cast<double>(f) + 0.0);
    return text;
  }
  case LUA_TBOOLEAN:
    return lua_toboolean(L, index) ? "boolean:true" : "boolean:false";
  default:
    return "";
  }
}

inline void dump(lua_State* L, const std::string& path, std::vector<std::string>& out, int depth) {
  check(depth <= 101 && lua_checkstack(L, 4));
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    std::string key = dumpText(L, -2);
    bool globals = lua_type(L, -2) == LUA_TSTRING && key == "S5f47";
    if (key.empty() || globals) {
      lua_pop(L, 1);
      continue;
    }
    std::string p = path + key + " ";
    if (lua_istable(L, -1)) {
      out.push_back(p + "= {} ");
      dump(L, p, out, depth + 1);
    } else {
      std::string value = dumpText(L, -1);
      if (!value.empty()) // else written as nil
        out.push_back(p + "= " + value + " ");
    }
    lua_pop(L, 1);
  }
}

inline std::string dumpOf(lua::LuaState& state, const lua::LuaTable& t) {
  lua::LuaStackRestore restore(state.lua());
  state.pushTable(&t);
  std::vector<std::string> lines;
  dump(state.lua(), "", lines, 0);
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  return all;
}

// Checks that text, which the table writer wrote, loads in Debian's stock
// lua5.1 to the data dumped as expected (dumpOf): the stock interpreter
// computes in doubles, the engine's in floats, and a call into the engine
// holds C levels of the parser's. One stock lua5.1 serves the whole run.
inline void checkStockLuaLoads(const std::string& text, const std::string& expected) {
  static support::StockLua stock;
  std::string answer;
  check(stock.load(text, answer));
  check(support::canonicalDump(answer) == expected);
}

} // namespace fuzz

#endif
