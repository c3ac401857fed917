// Lua input from outside the program: chunks loaded through the engine's
// loader (source only, in an empty environment, with bounded memory and
// instructions), and tables built from the bytes, written as Lua source and
// loaded back as a per-user file and in stock lua5.1, which must give an
// equal table. The first byte chooses: bit 0 a chunk or a table, bit 1 for
// a table keys from the bytes or lists (each value the next item of its
// table), which nest in one another as deep as the writer takes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/LuaFuzz.h"
#include "support/MemoryStreams.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// Builds a tree of tables from the bytes, writes it and loads it back.
void roundTrip(lua::LuaState& state, const uint8_t* p, const uint8_t* end, bool lists) {
  lua_State* L = state.lua();
  lua::LuaTable top(&state);
  state.pushTable(&top);
  int depth = 0;
  int field = 0;
  // In lists, the next item's index in each table from the top's child down.
  std::vector<int> next;
  while (p < end) {
    int op = *p++ % 7;
    fuzz::check(lua_checkstack(L, 8));
    if (op == 0 && depth >= 120)
      op = 1;
    if (op == 6) {
      if (depth > 0) {
        lua_pop(L, 1);
        --depth;
        next.pop_back();
      }
      continue;
    }
    // The key: a name at the top level, else the next item of a list, or
    // a string, a number or a boolean from the bytes.
    if (depth == 0) {
      lua_pushfstring(L, "f%d", field++);
    } else if (lists) {
      lua_pushnumber(L, static_cast<float>(next.back()++));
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
      next.push_back(1);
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
    return; // too deep, or keys that hash alike
  }
  lua::LuaTable back(&state);
  support::MemoryInputStream in("fuzz.lua", out.text);
  back.compileData(in); // must load, as data
  std::string expected = fuzz::dumpOf(state, top);
  fuzz::check(fuzz::dumpOf(state, back) == expected);
  fuzz::checkStockLuaLoads(out.text, expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size == 0 || size > 1 << 16)
    return 0;
  fuzz::BoundedLua lua;
  if (data[0] & 1) {
    lua::LuaTable env(&lua.state());
    lua.compileSource(env, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.lua");
  } else {
    roundTrip(lua.state(), data + 1, data + size, (data[0] & 2) != 0);
  }
  return 0;
}
