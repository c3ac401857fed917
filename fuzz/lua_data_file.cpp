// Level files and the saved Lua files (settings, high scores, what the
// scripts save): Lua source run into a fresh table, as the game reads them
// (source only, here with bounded memory and instructions). A table that
// loaded and that the writer accepts is written as a file and loaded back,
// which must give a table of equal data; the written file must load.
#include <cstdint>
#include <string>

#include "lang/Throwable.h"
#include "lua/LuaTable.h"
#include "support/LuaFuzz.h"
#include "support/MemoryStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  fuzz::BoundedLua lua;
  lua::LuaTable level(&lua.state());
  if (!lua.compileSource(level, std::string(reinterpret_cast<const char*>(data), size), "level.lua"))
    return 0;

  support::MemoryOutputStream out;
  try {
    level.write(out, 0, false);
  } catch (const lang::Throwable&) {
    return 0; // refused before writing: a key that is no name, a cycle, too deep
  }
  lua::LuaTable back(&lua.state());
  fuzz::check(lua.compileSource(back, out.text, "saved.lua"));
  fuzz::check(fuzz::dumpOf(lua.state(), back) == fuzz::dumpOf(lua.state(), level));
  return 0;
}
