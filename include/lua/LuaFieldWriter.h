#ifndef LUA_LUAFIELDWRITER_H
#define LUA_LUAFIELDWRITER_H

#include <vector>

#include "lang/String.h"
#include "lua/LuaEntryHint.h"

struct lua_State;

namespace lua {

class LuaState;
class LuaTable;
// The interpreter's own table and string, opaque here (LuaInternals.h).
struct RawTable;
struct RawString;

// Raw writes of numbers and booleans under a few string keys into many
// tables in a row, for the frame's write-back of state into script tables:
// the keys are made once, each table is pushed once for all its writes, and
// a key that the table holds already is written in place. The tables end up
// exactly as LuaTable's setters would leave them, key order included; no
// Lua code runs. The writer keeps the keys and the selected table on the
// stack and sets the stack back to what it found when it goes, also while
// an exception unwinds.
class LuaFieldWriter {
public:
  // The keys (count 0-terminated texts) are numbered from 0 in this order.
  LuaFieldWriter(LuaState* state, const char* const* keys, int count);
  ~LuaFieldWriter();
  LuaFieldWriter(const LuaFieldWriter&) = delete;
  LuaFieldWriter& operator=(const LuaFieldWriter&) = delete;

  // The table that the following writes go to; an empty handle throws the
  // type message (TABLE expected, NIL found).
  void select(const LuaTable& table);
  // The same for parent[key], which throws LuaTable::getTable's message when
  // it is not a table.
  void select(const LuaTable& parent, const lang::String& key);
  // The same through the hint, which it keeps up to date.
  void select(const LuaTable& parent, const lang::String& key, LuaEntryHint& hint);

  // Hints that start fetching what the writes into table will read, for a
  // loop over many tables: the table itself when it comes two or more
  // tables ahead, the slots of the keys in it when it comes next. They
  // change nothing.
  void prefetchTable(const LuaTable& table) const;
  void prefetchKeys(const LuaTable& table) const;

  // selected[key number] = value, raw.
  void setNumber(int key, float value);
  void setBoolean(int key, bool value);

private:
  void unselect();
  // Pushes the handle's table; the type message when it holds none.
  void push(const LuaTable& table);
  // A key the table does not hold yet, through the interpreter's own raw set.
  void add(int key);

  LuaState* state_;
  lua_State* L_;
  int top_; // the stack top before the keys
  std::vector<RawString*> keys_;
  RawTable* table_;
};

} // namespace lua

#endif
