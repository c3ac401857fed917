// Level files and the saved Lua files (settings, high scores, what the
// scripts save): Lua source run into a fresh table, as the game reads them
// (source only, here with bounded memory and instructions), and as a
// per-user file (data: refused unless it only assigns constants, and then
// run without an instruction bound, so that a loop let through hangs). A
// table that loaded and that the writer accepts is written as a file and
// loaded back as data, which must load and give a table of equal data, in
// the engine and in stock lua5.1.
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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    fuzz::BoundedLua user;
    lua::LuaTable settings(&user.state());
    user.compileData(settings, bytes, "settings.lua");
  }
  fuzz::BoundedLua lua;
  lua::LuaTable level(&lua.state());
  if (!lua.compileSource(level, bytes, "level.lua"))
    return 0;

  support::MemoryOutputStream out;
  try {
    level.write(out, 0, false);
  } catch (const lang::Throwable&) {
    return 0; // refused before writing: a key that is no name, a cycle, too deep,
              // keys or strings that hash alike (it would not load back)
  }
  // Shared tables come out once per reference: the reload of a large text
  // could outgrow the bounds that the data itself kept.
  if (out.text.size() > 1 << 20)
    return 0;
  // A written file only assigns constants: it loads as data, in an
  // interpreter of its own.
  fuzz::BoundedLua reload;
  lua::LuaTable back(&reload.state());
  fuzz::check(reload.compileData(back, out.text, "saved.lua"));
  std::string expected = fuzz::dumpOf(lua.state(), level);
  fuzz::check(fuzz::dumpOf(reload.state(), back) == expected);
  fuzz::checkStockLuaLoads(out.text, expected);
  return 0;
}
