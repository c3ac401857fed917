/*
 * Writes numbers and booleans into Lua tables under a fixed set of keys, whose strings are made
 * once and stay on the stack for the writer's lifetime. A select call puts one table above them,
 * and the setters then write to it by key index. Existing entries are overwritten in place;
 * missing ones go through the Lua API.
 */
#include "lua/LuaFieldWriter.h"

#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "LuaInternals.h"
#include "TableField.h"

namespace lua {

// Stack: the keys at top_ + 1 ..., the selected table above them.

LuaFieldWriter::LuaFieldWriter(LuaState* state, const char* const* keys, int count)
    : state_(state), L_(state->lua()), top_(lua_gettop(L_)), table_(nullptr) {
  if (!lua_checkstack(L_, count + 4))
    throw LuaException(lang::Format("LuaFieldWriter: the Lua stack cannot grow"));
  keys_.reserve(count);
  for (int i = 0; i < count; ++i) {
    lua_pushstring(L_, keys[i]);
    // The raw pointer stays valid because the string's stack slot keeps it from being collected.
    keys_.push_back(stringAtTop(L_));
  }
}

LuaFieldWriter::~LuaFieldWriter() { lua_settop(L_, top_); }

// With the messages of the table's setters and getters.
void LuaFieldWriter::push(const LuaTable& table) {
  if (!table.state())
    throw LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                    "TABLE", -1, "NIL", ""));
  state_->pushTable(&table);
  state_->checkType(-1, LUA_TTABLE);
}

void LuaFieldWriter::select(const LuaTable& table) {
  unselect();
  push(table);
  table_ = tableAtTop(L_);
}

void LuaFieldWriter::select(const LuaTable& parent, const lang::String& key) {
  LuaEntryHint none;
  select(parent, key, none);
}

void LuaFieldWriter::select(const LuaTable& parent, const lang::String& key,
                            LuaEntryHint& hint) {
  unselect();
  push(parent);
  // parent[key] without making the key's string, when the hint holds.
  if (!hintedTable(L_, hint.entry_, key)) {
    // Taken while the parent is still on top; the hint needs it after the stack has changed.
    RawTable* p = tableAtTop(L_);
    pushString(L_, key);
    RawString* made = stringAtTop(L_);
    lua_rawget(L_, -2);
    checkField(L_, key, LUA_TTABLE);
    // Drops the parent from under the child, leaving the same stack as the hinted path.
    lua_remove(L_, -2);
    hint.entry_ = entryHint(p, made);
  }
  table_ = tableAtTop(L_);
}

void LuaFieldWriter::unselect() {
  // Cuts the stack back to just the keys, whatever lay above them.
  lua_settop(L_, top_ + static_cast<int>(keys_.size()));
  table_ = nullptr;
}

void LuaFieldWriter::prefetchTable(const LuaTable& table) const {
  if (RawTable* t = registryTable(L_, table.ref()))
    lua::prefetchTable(t);
}

void LuaFieldWriter::prefetchKeys(const LuaTable& table) const {
  if (RawTable* t = registryTable(L_, table.ref()))
    for (RawString* key : keys_)
      prefetchKey(t, key);
}

void LuaFieldWriter::setNumber(int key, float value) {
  // A table must be selected first, since table_ is null otherwise.
  if (!setNumberIn(table_, keys_[key], value)) {
    lua_pushnumber(L_, value);
    add(key);
  }
}

void LuaFieldWriter::setBoolean(int key, bool value) {
  if (!setBooleanIn(table_, keys_[key], value)) {
    lua_pushboolean(L_, value);
    add(key);
  }
}

void LuaFieldWriter::add(int key) {
  // The stack goes from table, value to table, value, key; the insert swaps the last two into the
  // order lua_rawset expects.
  lua_pushvalue(L_, top_ + 1 + key);
  lua_insert(L_, -2);
  lua_rawset(L_, -3);
}

} // namespace lua
