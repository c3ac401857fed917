/*
 * Gives C++ code access to Lua tables, each held alive by a reference in the Lua registry that its
 * LuaTable owns and releases. An operation first gets the interpreter through lua(), which throws
 * for a table without a state, then pushes the table, works on the stack and restores it. Field
 * access is raw, so metamethods do not run. The iterator keeps its current key and value as
 * registry references between steps, and a call keeps its function and arguments on the stack
 * until it is destroyed.
 */
#include "lua/LuaTable.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lauxlib.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "TableField.h"

namespace lua {

// Compares exact types and leaves the value on the stack for the caller to read. A number is
// refused where a string is expected, although Lua could convert it.
void checkField(lua_State* L, const lang::FormatArg& key, int expected) {
  int found = lua_type(L, -1);
  if (found != expected)
    throw LuaException(
        lang::Format("Tried to get value {0} from table, but type was {1} instead of {2}", key,
                     LuaState::getTypeName(found), LuaState::getTypeName(expected)));
}

namespace {

// Pushes t[key] of the table on top of the stack, raw.
void getField(lua_State* L, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, -2);
}

void getField(lua_State* L, int index) { lua_rawgeti(L, -1, index); }

} // namespace

LuaTable::LuaTable() : state_(nullptr), ref_(-1) {}

// Without a state the object stays empty: ref_ remains -1 and lua() throws.
LuaTable::LuaTable(LuaState* state) : state_(state), ref_(-1) {
  if (!state)
    return;
  state->pushNewTable();
  ref_ = luaL_ref(state->lua(), LUA_REGISTRYINDEX);
}

// The fields are set empty first because the assignment releases whatever they hold.
LuaTable::LuaTable(const LuaTable& other) : lang::Object(), state_(nullptr), ref_(-1) { *this = other; }

LuaTable& LuaTable::operator=(const LuaTable& other) {
  LuaState* state = nullptr;
  int ref = -1;
  // The copy gets a reference of its own to the same Lua table; the contents are shared. It is
  // taken before the old one is released, so assigning an object to itself keeps the table alive
  // throughout.
  if (other.state_ && other.state_->lua() && other.ref_ >= 0) {
    lua_State* L = other.state_->lua();
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
    state = other.state_;
  }
  release();
  state_ = state;
  ref_ = ref;
  return *this;
}

LuaTable::~LuaTable() { release(); }

// Leaves the object empty, so that a second release does nothing.
void LuaTable::release() {
  if (state_ && ref_ >= 0)
    luaL_unref(state_->lua(), LUA_REGISTRYINDEX, ref_);
  state_ = nullptr;
  ref_ = -1;
}

lua_State* LuaTable::lua() const {
  if (!state_)
    throw LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                    "TABLE", -1, "NIL", ""));
  return state_->lua();
}

// An object with a state but no reference pushes nil, which the check then refuses. That nil is
// still on the stack when it throws, so callers must restore the stack. state_ is used unchecked:
// lua() comes first.
void LuaTable::push() const {
  state_->pushTable(this);
  state_->checkType(-1, LUA_TTABLE);
}

void LuaTable::remove(const lang::String& key) {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  push();
  pushString(L, key);
  lua_pushnil(L);
  lua_rawset(L, -3);
}

// A key without a name is an integer index. A null string and a null or empty table are pushed as
// nil, and storing nil removes the field.
void LuaTable::set(const Key& key, const Value& value) {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  push();
  if (key.name)
    lua_pushstring(L, key.name);
  else
    lua_pushinteger(L, key.index);
  switch (value.kind) {
  case Value::STRING:
    lua_pushstring(L, value.string);
    break;
  case Value::NUMBER:
    lua_pushnumber(L, value.number);
    break;
  case Value::BOOLEAN:
    lua_pushboolean(L, value.boolean);
    break;
  case Value::TABLE:
    state_->pushTable(value.table);
    break;
  }
  lua_rawset(L, -3);
}

// The getters and queries share one shape: push the table, push the field,
// look at it.
#define TABLE_FIELD(KEY)        \
  lua_State* L = lua();         \
  LuaStackRestore restore(L);   \
  push();                       \
  getField(L, KEY)

lang::String LuaTable::getString(const char* key) const {
  TABLE_FIELD(key);
  checkField(L, key, LUA_TSTRING);
  return lang::String(lua_tostring(L, -1));
}

lang::String LuaTable::getString(int index) const {
  TABLE_FIELD(index);
  checkField(L, index, LUA_TSTRING);
  return lang::String(lua_tostring(L, -1));
}

float LuaTable::getNumber(const char* key) const {
  TABLE_FIELD(key);
  checkField(L, key, LUA_TNUMBER);
  return lua_tonumber(L, -1);
}

float LuaTable::getNumber(const lang::String& key) const { return getNumber(key.c_str()); }

float LuaTable::getNumber(int index) const {
  TABLE_FIELD(index);
  checkField(L, index, LUA_TNUMBER);
  return lua_tonumber(L, -1);
}

// luaL_ref pops the field and stores it under a new reference owned by the result, so the table
// outlives the stack restore.
LuaTable LuaTable::getTable(const char* key) const {
  TABLE_FIELD(key);
  checkField(L, key, LUA_TTABLE);
  return LuaTable(state_, luaL_ref(L, LUA_REGISTRYINDEX));
}

LuaTable LuaTable::getTable(const lang::String& key) const { return getTable(key.c_str()); }

LuaTable LuaTable::getTable(int index) const {
  TABLE_FIELD(index);
  checkField(L, index, LUA_TTABLE);
  return LuaTable(state_, luaL_ref(L, LUA_REGISTRYINDEX));
}

bool LuaTable::getBoolean(const char* key) const {
  TABLE_FIELD(key);
  checkField(L, key, LUA_TBOOLEAN);
  return lua_toboolean(L, -1) != 0;
}

bool LuaTable::getBoolean(int index) const {
  TABLE_FIELD(index);
  checkField(L, index, LUA_TBOOLEAN);
  return lua_toboolean(L, -1) != 0;
}

// Also true for a number, which lua_isstring counts as convertible; getString goes by the exact
// type.
bool LuaTable::isString(const char* key) const {
  TABLE_FIELD(key);
  return lua_isstring(L, -1) != 0;
}

bool LuaTable::isNumber(const char* key) const {
  TABLE_FIELD(key);
  return lua_isnumber(L, -1) != 0;
}

bool LuaTable::isNumber(const lang::String& key) const { return isNumber(key.c_str()); }

bool LuaTable::isNumber(int index) const {
  TABLE_FIELD(index);
  return lua_isnumber(L, -1) != 0;
}

bool LuaTable::isTable(const char* key) const {
  TABLE_FIELD(key);
  return lua_istable(L, -1);
}

bool LuaTable::isTable(const lang::String& key) const { return isTable(key.c_str()); }

bool LuaTable::isTable(int index) const {
  TABLE_FIELD(index);
  return lua_istable(L, -1);
}

// Throws if the outer field is not a table; only the inner one may be missing or of another type,
// giving false.
bool LuaTable::isTableIn(const char* key, const lang::String& inner) const {
  TABLE_FIELD(key);
  checkField(L, key, LUA_TTABLE);
  getField(L, inner.c_str());
  return lua_istable(L, -1);
}

bool LuaTable::isBoolean(const char* key) const {
  TABLE_FIELD(key);
  return lua_isboolean(L, -1);
}

bool LuaTable::isBoolean(int index) const {
  TABLE_FIELD(index);
  return lua_isboolean(L, -1);
}

int LuaTable::getType(const char* key) const {
  TABLE_FIELD(key);
  return lua_type(L, -1);
}

int LuaTable::getType(int index) const {
  TABLE_FIELD(index);
  return lua_type(L, -1);
}

#undef TABLE_FIELD

// Leaves exactly one value on the stack, nil for a missing field, so it cannot use LuaStackRestore
// and resets the top itself when push() throws.
void LuaTable::pushValue(const char* key) const {
  lua_State* L = lua();
  {
    int top = lua_gettop(L);
    try {
      push();
    } catch (...) {
      lua_settop(L, top);
      throw;
    }
  }
  getField(L, key);
  lua_remove(L, -2);
}

// Counts every pair, not just the array part: {10, 20, x = 1} gives 3.
int LuaTable::size() const {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  push();
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    // Drops the value but keeps the key, from which lua_next goes on.
    lua_pop(L, 1);
    ++n;
  }
  return n;
}

// Runs the stream's chunk with this table as its environment, so globals the chunk sets become
// fields here. The lua() call is made for its exception, before state_ is used.
void LuaTable::compile(io::InputStream& in) {
  lua();
  state_->compile(this, in, in.available(), in.toString());
}

void LuaTable::compileSource(io::InputStream& in) {
  lua();
  state_->compile(this, in, in.available(), in.toString(), LuaState::SOURCE_ONLY);
}

void LuaTable::compileData(io::InputStream& in) {
  lua();
  state_->compile(this, in, in.available(), in.toString(), LuaState::DATA);
}

LuaTable::Iterator::Iterator(const LuaTable& table)
    : table_(table), key_(LUA_NOREF), value_(LUA_NOREF), done_(false) {
  table_.lua();
}

LuaTable::Iterator::~Iterator() {
  if (!table_.state_)
    return;
  lua_State* L = table_.state_->lua();
  luaL_unref(L, LUA_REGISTRYINDEX, key_);
  luaL_unref(L, LUA_REGISTRYINDEX, value_);
}

// Each step resumes from the stored key, so the table must not gain new fields during the walk.
// For {a = 1} the first call starts from nil and stores "a" and 1; the second finds nothing after
// "a" and ends.
bool LuaTable::Iterator::next() {
  if (done_)
    return false;
  lua_State* L = table_.lua();
  LuaStackRestore restore(L);
  table_.push();
  if (key_ == LUA_NOREF)
    lua_pushnil(L);
  else
    lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  // The old key is already on the stack, so its reference can go before lua_next consumes it.
  luaL_unref(L, LUA_REGISTRYINDEX, key_);
  luaL_unref(L, LUA_REGISTRYINDEX, value_);
  key_ = value_ = LUA_NOREF;
  if (!lua_next(L, -2)) {
    // Without this flag the cleared key would make the following call start over from nil.
    done_ = true;
    return false;
  }
  // The value lies above the key and luaL_ref pops the top, so the value must be stored first.
  value_ = luaL_ref(L, LUA_REGISTRYINDEX);
  key_ = luaL_ref(L, LUA_REGISTRYINDEX);
  return true;
}

// LUA_TNONE before the first step and after the last one.
int LuaTable::Iterator::typeOf(int ref) const {
  lua_State* L = table_.lua();
  if (ref == LUA_NOREF)
    return LUA_TNONE;
  LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  return lua_type(L, -1);
}

int LuaTable::Iterator::keyType() const { return typeOf(key_); }
int LuaTable::Iterator::valueType() const { return typeOf(value_); }

// Leaves the value on the stack even when the check throws; callers hold a LuaStackRestore. With
// no current entry it pushes nil, which the check refuses.
void LuaTable::Iterator::pushChecked(int ref, int type) const {
  lua_State* L = table_.lua();
  if (ref == LUA_NOREF)
    lua_pushnil(L);
  else
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  table_.state_->checkType(-1, type);
}

lang::String LuaTable::Iterator::stringKey() const {
  lua_State* L = table_.lua();
  LuaStackRestore restore(L);
  pushChecked(key_, LUA_TSTRING);
  return lang::String(lua_tostring(L, -1));
}

LuaTable LuaTable::Iterator::tableValue() const {
  lua_State* L = table_.lua();
  LuaStackRestore restore(L);
  pushChecked(value_, LUA_TTABLE);
  return LuaTable(table_.state_, luaL_ref(L, LUA_REGISTRYINDEX));
}

LuaTable::Call::Call(const LuaTable& table, const char* name, const MissingFunction* missing)
    : table_(table), name_(name), missing_(missing), L_(table.lua()), top_(lua_gettop(L_)) {
  table.pushValue(name);
}

// Drops the function and any arguments, whether or not the call ran.
LuaTable::Call::~Call() { lua_settop(L_, top_); }

void LuaTable::Call::push(double value) { lua_pushnumber(L_, value); }

void LuaTable::Call::push(bool value) { lua_pushboolean(L_, value); }

void LuaTable::Call::push(const char* value) { lua_pushstring(L_, value); }

// The callee sits just above the stack as it was. A missing one is named,
// not left to the interpreter's "attempt to call a nil value".
void LuaTable::Call::run(int count) {
  // The count must match the arguments pushed: with top_ 3 the function is at 4, and two arguments
  // at 5 and 6 need run(2).
  const int callee = top_ + 1;
  if (!lua_isfunction(L_, callee)) {
    const int type = lua_type(L_, callee);
    // A table or userdata with a __call field can still be called.
    if (type == LUA_TNIL || !luaL_getmetafield(L_, callee, "__call")) {
      const char* typeName = lua_typename(L_, type);
      if (missing_)
        throw LuaException(lang::Format("{0}", missing_->notAFunction(name_, typeName)));
      if (type == LUA_TNIL)
        throw LuaException(lang::Format("{0} is not a function: it is nil", name_));
      throw LuaException(lang::Format("{0} is not a function: it is a {1}", name_, typeName));
    }
    // The metafield was pushed only to test for it; it must go, or it would be taken for the last
    // argument.
    lua_pop(L_, 1);
  }
  table_.state_->call(count, 0);
}

} // namespace lua
