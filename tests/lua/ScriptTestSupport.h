#ifndef TESTS_LUA_SCRIPTTESTSUPPORT_H
#define TESTS_LUA_SCRIPTTESTSUPPORT_H

#include <cstdio>
#include <string>

#include "TextStreams.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace scripttest {

inline std::string text(const lang::String& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Runs text as a chunk named name in table's environment.
inline void run(lua::LuaTable& table, const std::string& text, const std::string& name = "test.lua") {
  TextInputStream in(name, text);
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

// Output of a shell command (stdin closed); status receives its exit status.
inline std::string shellOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* f = popen((command + " </dev/null 2>&1").c_str(), "r");
  if (!f) {
    if (status)
      *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  int rc = pclose(f);
  if (status)
    *status = rc;
  return out;
}

} // namespace scripttest

#endif
