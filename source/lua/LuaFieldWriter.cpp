#include "lua/LuaFieldWriter.h"

#include "lobject.h"
#include "lstate.h"
#include "ltable.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "TableField.h"

#include <cstdint>
#include <cstring>

namespace lua {

namespace {

// The node of t's node block that hint names, or null when it names none
// (a hint from an earlier block, or none at all). Compared as addresses: the
// hint may point into a block that is gone.
Node* nodeAt(const Table* t, const void* hint) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(hint) - reinterpret_cast<uintptr_t>(t->node);
  if (!hint || offset >= sizeof(Node) * sizenode(t) || offset % sizeof(Node) != 0)
    return nullptr;
  return t->node + offset / sizeof(Node);
}

// Whether the node holds the string key.
bool holds(const Node* n, const lang::String& key) {
  if (!ttisstring(gkey(n)))
    return false;
  const TString* s = rawtsvalue(gkey(n));
  return s->tsv.len == static_cast<size_t>(key.length()) &&
         memcmp(getstr(s), key.c_str(), s->tsv.len) == 0;
}

// The node whose value slot this is: the value leads the node.
const void* nodeOf(const TValue* slot) { return reinterpret_cast<const Node*>(slot); }

// The slot of a key that the table holds, as lua_rawset finds it for a new
// value (clearing the table's metamethod cache); null for a key not there.
// Numbers and booleans need no write barrier.
TValue* slotOf(Table* t, TString* key) {
  const TValue* slot = luaH_getstr(t, key);
  if (slot == luaO_nilobject)
    return nullptr;
  t->flags = 0;
  return const_cast<TValue*>(slot);
}

} // namespace

// Stack: the keys at top_ + 1 ..., the selected table above them.

LuaFieldWriter::LuaFieldWriter(LuaState* state, const char* const* keys, int count)
    : L_(state->lua()), top_(lua_gettop(L_)), table_(nullptr) {
  if (!lua_checkstack(L_, count + 4))
    throw LuaException(lang::Format("LuaFieldWriter: the Lua stack cannot grow"));
  keys_.reserve(count);
  for (int i = 0; i < count; ++i) {
    lua_pushstring(L_, keys[i]);
    keys_.push_back(rawtsvalue(L_->top - 1));
  }
}

LuaFieldWriter::~LuaFieldWriter() { lua_settop(L_, top_); }

// Both as the table's setters and getters reach the table, with their messages.
void LuaFieldWriter::select(const LuaTable& table) {
  unselect();
  table.lua();
  table.push();
  table_ = hvalue(L_->top - 1);
}

void LuaFieldWriter::select(const LuaTable& parent, const lang::String& key) {
  LuaEntryHint none{nullptr};
  select(parent, key, none);
}

void LuaFieldWriter::select(const LuaTable& parent, const lang::String& key,
                            LuaEntryHint& hint) {
  unselect();
  parent.lua();
  parent.push();
  Table* p = hvalue(L_->top - 1);
  const Node* n = nodeAt(p, hint.node);
  if (n && holds(n, key) && ttistable(gval(n))) {
    // parent[key] without making the key's string.
    setobj2s(L_, L_->top - 1, gval(n));
  } else {
    pushString(L_, key);
    const TString* made = rawtsvalue(L_->top - 1);
    lua_rawget(L_, -2);
    checkField(L_, key, LUA_TTABLE);
    lua_remove(L_, -2);
    hint.node = nodeOf(luaH_getstr(p, const_cast<TString*>(made)));
  }
  table_ = hvalue(L_->top - 1);
}

void LuaFieldWriter::unselect() {
  lua_settop(L_, top_ + static_cast<int>(keys_.size()));
  table_ = nullptr;
}

Table* LuaFieldWriter::tableOf(const LuaTable& table) const {
  Table* registry = hvalue(registry(L_));
  const int ref = table.ref();
  if (ref < 1 || ref > registry->sizearray)
    return nullptr;
  const TValue* value = &registry->array[ref - 1];
  return ttistable(value) ? hvalue(value) : nullptr;
}

void LuaFieldWriter::prefetchTable(const LuaTable& table) const {
  if (Table* t = tableOf(table))
    __builtin_prefetch(t);
}

void LuaFieldWriter::prefetchKeys(const LuaTable& table) const {
  if (Table* t = tableOf(table))
    for (TString* key : keys_)
      __builtin_prefetch(gnode(t, lmod(key->tsv.hash, sizenode(t))), 1);
}

void LuaFieldWriter::setNumber(int key, float value) {
  if (TValue* slot = slotOf(table_, keys_[key])) {
    setnvalue(slot, value);
  } else {
    lua_pushnumber(L_, value);
    add(key);
  }
}

void LuaFieldWriter::setBoolean(int key, bool value) {
  if (TValue* slot = slotOf(table_, keys_[key])) {
    setbvalue(slot, value);
  } else {
    lua_pushboolean(L_, value);
    add(key);
  }
}

void LuaFieldWriter::add(int key) {
  lua_pushvalue(L_, top_ + 1 + key);
  lua_insert(L_, -2);
  lua_rawset(L_, -3);
}

} // namespace lua
