#ifndef LUA_LUAINTERNALS_H
#define LUA_LUAINTERNALS_H

// The one file of the bridge that reads the interpreter's own structures
// (lobject.h, lstate.h, ltable.h) instead of going through its API: the
// per-call reads of a native call's arguments and upvalues, a thread's
// error function, the registry read of a coroutine that is being resumed,
// the collection after a refused block, and the table
// slots of the frame's write-back (LuaFieldWriter). Everything else uses the Lua API. The layouts are those
// of the release checked below; another one must be read against them
// before the checks are changed.
#include "lua.h"

#include "ldo.h"
#include "lgc.h"
#include "lobject.h"
#include "lstate.h"
#include "ltable.h"
#include "lzio.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lang/String.h"

namespace lua {

struct RawTable;
struct RawString;

namespace internal {

constexpr bool sameText(const char* a, const char* b) {
  return *a == *b && (*a == 0 || sameText(a + 1, b + 1));
}

} // namespace internal

static_assert(LUA_VERSION_NUM == 501 && internal::sameText(LUA_RELEASE, "Lua 5.1.5"),
              "the bridge reads the structures of Lua 5.1.5");

// The interpreter's Table and TString, as the bridge's headers name them.
inline Table* rawTable(RawTable* t) { return reinterpret_cast<Table*>(t); }
inline RawTable* rawTable(Table* t) { return reinterpret_cast<RawTable*>(t); }
inline TString* rawString(RawString* s) { return reinterpret_cast<TString*>(s); }
inline RawString* rawString(TString* s) { return reinterpret_cast<RawString*>(s); }

// Native calls ---------------------------------------------------------------
// The same values that lua_type, lua_tolstring, lua_tonumber and
// lua_touserdata reach, without the general index translation.

// Argument index (1 is the first) of the running native call, or null when
// index is not positive or lies past the top (LUA_TNONE).
inline const TValue* argumentSlot(lua_State* L, int index) {
  if (index <= 0)
    return nullptr;
  const TValue* slot = L->base + (index - 1);
  return slot < L->top ? slot : nullptr;
}

// The number argument at index, or false when it is none or of another type.
inline bool numberArgument(lua_State* L, int index, float* value) {
  const TValue* slot = argumentSlot(L, index);
  if (!slot || !ttisnumber(slot))
    return false;
  *value = nvalue(slot);
  return true;
}

// The bytes and the length of the string argument at index, or null when it
// is none or of another type.
inline const char* stringArgument(lua_State* L, int index, size_t* length) {
  const TValue* slot = argumentSlot(L, index);
  if (!slot || !ttisstring(slot))
    return nullptr;
  *length = tsvalue(slot)->len;
  return svalue(slot);
}

// What lua_touserdata answers for upvalue n (1 is the first) of the running
// native closure: a light userdata's pointer, a full userdata's block, else
// null. n must not exceed the closure's upvalue count.
inline void* upvalueUserdata(lua_State* L, int n) {
  const TValue* value = &clvalue(L->ci->func)->c.upvalue[n - 1];
  if (ttislightuserdata(value))
    return pvalue(value);
  if (ttisuserdata(value))
    return rawuvalue(value) + 1;
  return nullptr;
}

// Threads ----------------------------------------------------------------------

// The light userdata at L's registry[key], else null: read in place, so
// that it takes no stack slot (a coroutine that is being resumed).
inline void* registryPointer(lua_State* L, void* key) {
  TValue k;
  setpvalue(&k, key);
  const TValue* value = luaH_get(hvalue(registry(L)), &k);
  return ttislightuserdata(value) ? pvalue(value) : nullptr;
}

// Errors -----------------------------------------------------------------------

// Sets L's error function aside (an xpcall's handler): the error raised
// next goes to the protected call's caller as it is. The protected call
// puts its caller's function back when it returns.
inline void setErrorHandlerAside(lua_State* L) { L->errfunc = 0; }

// Frees the buffer that concatenations build their strings in (grown to
// the largest one so far, and halved at each collection only). Between
// calls it holds nothing: each concatenation copies into it and makes its
// string before anything else runs.
inline void releaseConcatBuffer(lua_State* L) { luaZ_resizebuffer(L, &G(L)->buff, 0); }

// A full collection (lua_gc's LUA_GCCOLLECT) in a protected call of its
// own that takes no block, as lua_cpcall's closure would: what fails in it
// (a finalizer's error) ends it, the error value is dropped and the stack
// is as it was. Returns the status (0: it ended).
inline int protectedCollection(lua_State* L) {
  struct Collection {
    static void run(lua_State* L, void*) { luaC_fullgc(L); }
  };
  int status = luaD_pcall(L, Collection::run, nullptr, savestack(L, L->top), 0);
  if (status != 0)
    --L->top;
  return status;
}

// Table slots of the write-back ------------------------------------------------

// The table or the string at the top of the stack, which must be one.
inline RawTable* tableAtTop(lua_State* L) { return rawTable(hvalue(L->top - 1)); }
inline RawString* stringAtTop(lua_State* L) { return rawString(rawtsvalue(L->top - 1)); }

// The table that registry[ref] holds, or null.
inline RawTable* registryTable(lua_State* L, int ref) {
  Table* registry = hvalue(registry(L));
  if (ref < 1 || ref > registry->sizearray)
    return nullptr;
  const TValue* value = &registry->array[ref - 1];
  return ttistable(value) ? rawTable(hvalue(value)) : nullptr;
}

// The node of t's node block that hint names, or null when it names none
// (a hint from an earlier block, or none at all). Compared as addresses: the
// hint may point into a block that is gone.
inline const Node* nodeAt(const Table* t, const void* hint) {
  const uintptr_t offset =
      reinterpret_cast<uintptr_t>(hint) - reinterpret_cast<uintptr_t>(t->node);
  if (!hint || offset >= sizeof(Node) * sizenode(t) || offset % sizeof(Node) != 0)
    return nullptr;
  return t->node + offset / sizeof(Node);
}

// Replaces the table at the top of the stack by its entry t[key] when hint
// names that entry and it holds a table; false (nothing changed) otherwise.
inline bool hintedTable(lua_State* L, const void* hint, const lang::String& key) {
  const Node* n = nodeAt(hvalue(L->top - 1), hint);
  if (!n || !ttisstring(gkey(n)) || !ttistable(gval(n)))
    return false;
  const TString* s = rawtsvalue(gkey(n));
  if (s->tsv.len != static_cast<size_t>(key.length()) ||
      std::memcmp(getstr(s), key.c_str(), s->tsv.len) != 0)
    return false;
  setobj2s(L, L->top - 1, gval(n));
  return true;
}

// The hint that names the entry t[key], null when t holds no such key.
inline const void* entryHint(RawTable* t, RawString* key) {
  const TValue* slot = luaH_getstr(rawTable(t), rawString(key));
  // The value leads the node.
  return slot == luaO_nilobject ? nullptr : reinterpret_cast<const Node*>(slot);
}

// The slot of a key that t holds, as lua_rawset finds it for a new value
// (clearing the table's metamethod cache); null for a key not there.
inline TValue* keySlot(RawTable* table, RawString* key) {
  Table* t = rawTable(table);
  const TValue* slot = luaH_getstr(t, rawString(key));
  if (slot == luaO_nilobject)
    return nullptr;
  t->flags = 0;
  return const_cast<TValue*>(slot);
}

// t[key] = value in place when t holds the key; false when it does not.
// Numbers and booleans need no write barrier.
inline bool setNumberIn(RawTable* t, RawString* key, float value) {
  TValue* slot = keySlot(t, key);
  if (!slot)
    return false;
  setnvalue(slot, value);
  return true;
}

inline bool setBooleanIn(RawTable* t, RawString* key, bool value) {
  TValue* slot = keySlot(t, key);
  if (!slot)
    return false;
  setbvalue(slot, value);
  return true;
}

// Starts fetching the table, or the node where t[key] would be.
inline void prefetchTable(RawTable* t) { __builtin_prefetch(rawTable(t)); }
inline void prefetchKey(RawTable* table, RawString* key) {
  Table* t = rawTable(table);
  __builtin_prefetch(gnode(t, lmod(rawString(key)->tsv.hash, sizenode(t))), 1);
}

} // namespace lua

#endif
