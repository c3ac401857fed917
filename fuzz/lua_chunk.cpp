// Lua input from outside the program: chunks loaded through the engine's
// loader (source only, in an empty environment, with bounded memory and
// instructions), and tables built from the bytes, written as Lua source and
// loaded back, which must give an equal table.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "support/Fuzz.h"
#include "support/MemoryStreams.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lang/Throwable.h"
#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// An allocator that refuses to grow beyond a budget.
struct Budget {
  lua_Alloc inner;
  void* ud;
  long long used; // since the allocator was installed: may go below 0

};

const long long MEMORY_BUDGET = 32 << 20;

void* budgetAlloc(void* ud, void* p, size_t osize, size_t nsize) {
  Budget* b = static_cast<Budget*>(ud);
  long long grow = static_cast<long long>(nsize) - static_cast<long long>(osize);
  if (grow > 0 && b->used + grow > MEMORY_BUDGET)
    return nullptr;
  void* q = b->inner(b->ud, p, osize, nsize);
  if (q || nsize == 0)
    b->used += grow;
  return q;
}

int instructions;

void countHook(lua_State* L, lua_Debug*) {
  if (++instructions > 200)
    luaL_error(L, "instruction budget spent");
}

// Sorted "key=value" lines of the table on top of the stack, nested keys joined by '/'.
void dump(lua_State* L, const std::string& path, std::vector<std::string>& out, int depth) {
  fuzz::check(depth <= 101 && lua_checkstack(L, 4));
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    std::string key;
    char text[48];
    switch (lua_type(L, -2)) {
    case LUA_TSTRING: {
      size_t n;
      const char* s = lua_tolstring(L, -2, &n);
      key = "s" + std::string(s, n);
      break;
    }
    case LUA_TNUMBER:
      // -0 and 0 are one key: the sign the table keeps is whichever came first.
      std::snprintf(text, sizeof text, "n%.9g", static_cast<double>(lua_tonumber(L, -2)) + 0.0);
      key = text;
      break;
    default:
      key = lua_toboolean(L, -2) ? "btrue" : "bfalse";
    }
    std::string p = path + "/" + key;
    switch (lua_type(L, -1)) {
    case LUA_TTABLE:
      out.push_back(p + "={}");
      dump(L, p, out, depth + 1);
      break;
    case LUA_TNUMBER: {
      float f = static_cast<float>(lua_tonumber(L, -1));
      // The writer writes -0 as 0 (equal for Lua).
      std::snprintf(text, sizeof text, "%.9g", std::isnan(f) ? 0.0 : static_cast<double>(f) + 0.0);
      out.push_back(p + "=" + (std::isnan(f) ? "nan" : text));
      break;
    }
    case LUA_TSTRING: {
      size_t n;
      const char* s = lua_tolstring(L, -1, &n);
      out.push_back(p + "=s" + std::string(s, n));
      break;
    }
    default:
      out.push_back(p + (lua_toboolean(L, -1) ? "=true" : "=false"));
    }
    lua_pop(L, 1);
  }
}

std::vector<std::string> dumpOf(lua::LuaState& state, const lua::LuaTable& t) {
  lua::LuaStackRestore restore(state.lua());
  state.pushTable(&t);
  std::vector<std::string> lines;
  dump(state.lua(), "", lines, 0);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Runs the bytes as a chunk in an empty environment.
void runChunk(lua::LuaState& state, const std::string& bytes) {
  lua_State* L = state.lua();
  // No library is reachable: not even through the strings' metatable.
  lua_pushstring(L, "");
  if (lua_getmetatable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "__index");
  }
  lua_settop(L, 0);
  instructions = 0;
  lua_sethook(L, countHook, LUA_MASKCOUNT, 100);
  lua::LuaTable env(&state);
  support::MemoryInputStream in("fuzz.lua", bytes);
  try {
    env.compileSource(in);
  } catch (const lang::Throwable&) {
  }
  lua_sethook(L, nullptr, 0, 0);
  fuzz::check(lua_gettop(L) == 0);
}

// Builds a tree of tables from the bytes, writes it and loads it back.
void roundTrip(lua::LuaState& state, const uint8_t* p, const uint8_t* end) {
  lua_State* L = state.lua();
  lua::LuaTable top(&state);
  state.pushTable(&top);
  int depth = 0;
  int field = 0;
  while (p < end) {
    int op = *p++ % 7;
    fuzz::check(lua_checkstack(L, 8));
    if (op == 0 && depth >= 120)
      op = 1;
    if (op == 6) {
      if (depth > 0) {
        lua_pop(L, 1);
        --depth;
      }
      continue;
    }
    // The key: a name at the top level, else a string, a number or a boolean from the bytes.
    if (depth == 0) {
      lua_pushfstring(L, "f%d", field++);
    } else if (p < end && *p % 3 == 0) {
      int n = p + 1 < end ? p[1] % 8 : 0;
      p += 2;
      n = static_cast<int>(std::min<ptrdiff_t>(n, end - std::min(p, end)));
      lua_pushlstring(L, reinterpret_cast<const char*>(std::min(p, end)), static_cast<size_t>(n));
      p += n;
    } else if (p < end && *p % 3 == 1) {
      ++p;
      float f = 0;
      if (end - p >= 4)
        std::memcpy(&f, p, 4);
      p += 4;
      if (std::isnan(f))
        f = 0;
      lua_pushnumber(L, f);
    } else {
      lua_pushboolean(L, p < end ? *p & 8 : 0);
      ++p;
    }
    p = std::min(p, end);
    switch (op) {
    case 0:
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -5);
      lua_remove(L, -2);
      ++depth;
      continue;
    case 1:
    case 2: {
      float f = 0;
      if (end - p >= 4)
        std::memcpy(&f, p, 4);
      p = end - p >= 4 ? p + 4 : end;
      lua_pushnumber(L, f);
      break;
    }
    case 3: {
      int n = p < end ? *p++ % 16 : 0;
      n = static_cast<int>(std::min<ptrdiff_t>(n, end - p));
      lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<size_t>(n));
      p += n;
      break;
    }
    default:
      lua_pushboolean(L, op == 4);
    }
    lua_rawset(L, -3);
  }
  lua_settop(L, 0);

  support::MemoryOutputStream out;
  try {
    top.write(out, 0, false);
  } catch (const lang::Throwable&) {
    return; // too deep
  }
  lua::LuaTable back(&state);
  support::MemoryInputStream in("fuzz.lua", out.text);
  back.compileSource(in); // must load
  fuzz::check(dumpOf(state, back) == dumpOf(state, top));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size == 0 || size > 1 << 16)
    return 0;
  lua::LuaState state;
  Budget budget;
  budget.inner = lua_getallocf(state.lua(), &budget.ud);
  budget.used = 0;
  lua_setallocf(state.lua(), budgetAlloc, &budget);
  if (data[0] & 1)
    runChunk(state, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  else
    roundTrip(state, data + 1, data + size);
  lua_setallocf(state.lua(), budget.inner, budget.ud);
  return 0;
}
