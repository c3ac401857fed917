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

using support::shellOutput;

} // namespace scripttest

#endif
