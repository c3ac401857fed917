#ifndef LUA_LUAENTRYHINT_H
#define LUA_LUAENTRYHINT_H

namespace lua {

class LuaFieldWriter;

// Where LuaFieldWriter::select(parent, key, hint) last found parent[key], for
// a record that is written back every frame: opaque, and checked before it
// is used, so a stale one costs only the lookup again. A new one names nothing.
class LuaEntryHint {
public:
  LuaEntryHint() : entry_(nullptr) {}

private:
  friend class LuaFieldWriter;
  const void* entry_;
};

} // namespace lua

#endif
