#ifndef TESTS_LUA_SCRIPTTESTSUPPORT_H
#define TESTS_LUA_SCRIPTTESTSUPPORT_H

#include <cstdio>
#include <string>

#include "support/MemoryStreams.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Shell.h"

namespace scripttest {

inline std::string text(const lang::String& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Runs text as a chunk named name in table's environment.
inline void run(lua::LuaTable& table, const std::string& text, const std::string& name = "test.lua") {
  support::MemoryInputStream in(name, text);
  table.compile(in);
}

// The message of the lua::LuaException that f throws, or "(no exception)".
template <class F>
std::string luaError(F f) {
  try {
    f();
  } catch (const lua::LuaException& e) {
    return e.getMessageText().c_str();
  }
  return "(no exception)";
}

// callback(f, ...): a native function that calls f(...) through the
// engine's call, as the engine's own calls into scripts do.
inline int callback(lua_State* L) {
  return lua::LuaState::callNative(L, [](lua::LuaState& state, lua_State* L) -> int {
    state.call(lua_gettop(L) - 1, 0);
    return 0;
  });
}

using support::shellOutput;

} // namespace scripttest

#endif
