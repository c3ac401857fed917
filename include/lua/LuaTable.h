#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include <cstddef>

#include "lang/Object.h"
#include "lang/String.h"

struct lua_State;

namespace io {
class InputStream;
class OutputStream;
}

namespace lua {

class LuaState;

// A handle on one Lua table, kept alive by a reference in the interpreter's
// registry. Reads and writes are raw (metatables never take part) and leave
// the Lua stack as they found it, also when they throw. Every operation but
// assignment and destruction throws the type message (TABLE expected, NIL
// found) on an empty handle. Destroy handles before their state.
class LuaTable : public lang::Object {
public:
  // An empty handle.
  LuaTable();
  // A new empty table in state.
  explicit LuaTable(LuaState* state);
  LuaTable(const LuaTable& other);
  // Takes a new reference to other's table before releasing its own.
  LuaTable& operator=(const LuaTable& other);
  ~LuaTable() override;

  LuaState* state() const { return state_; }
  // The registry reference, -1 for none.
  int ref() const { return ref_; }

  void remove(const lang::String& key);
  void setString(int index, const lang::String& value);
  void setString(const char* key, const lang::String& value);
  void setString(const char* key, const char* value);
  void setNumber(const char* key, float value);
  // t[key] = the referenced table, or nil for a null pointer or an empty handle.
  void setTable(const lang::String& key, const LuaTable* value);
  void setTable(const char* key, const LuaTable* value);
  void setBoolean(const lang::String& key, bool value);
  void setBoolean(const char* key, bool value);

  // Getters throw "Tried to get value {0} from table, but type was {1}
  // instead of {2}" for a value of another type or a missing one.
  lang::String getString(const char* key) const;
  lang::String getString(int index) const;
  float getNumber(const char* key) const;
  float getNumber(const lang::String& key) const;
  float getNumber(int index) const;
  LuaTable getTable(const char* key) const;
  LuaTable getTable(const lang::String& key) const;
  LuaTable getTable(int index) const;
  bool getBoolean(const char* key) const;
  bool getBoolean(int index) const;

  // Queries never throw on a present handle. isString accepts numbers and
  // isNumber numeric strings (the interpreter's rules), unlike the getters.
  bool isString(const char* key) const;
  bool isNumber(const char* key) const;
  bool isNumber(const lang::String& key) const;
  bool isNumber(int index) const;
  bool isTable(const char* key) const;
  bool isTable(const lang::String& key) const;
  bool isTable(int index) const;
  bool isBoolean(const char* key) const;
  bool isBoolean(int index) const;

  // Leaves exactly t[key] on the stack.
  void pushValue(const char* key) const;
  // The number of entries, array and hash part alike.
  int size() const;

  // Runs the stream's Lua source with this table as its environment.
  void compile(io::InputStream& in);
  // The same, refusing precompiled chunks: for files from outside the program.
  void compileSource(io::InputStream& in);

  // Calls the function t[name] with the arguments (numbers from float,
  // double and int, booleans, strings from const char* and lang::String) and
  // no results, through LuaState::call.
  template <class... A>
  void call(const char* name, const A&... args) {
    CallScope scope(*this, name);
    (pushArgument(args), ...);
    callPushed(static_cast<int>(sizeof...(A)));
  }

  // Writes the table as Lua source that loads back to an equal table (see
  // LuaTableWriter.cpp); a whole file is written with indent 0 and no commas.
  // Throws lua::LuaException before writing anything for a table that
  // contains itself, nests too deeply, or (without commas) has a key that is
  // not a name.
  void write(io::OutputStream& out, int indent, bool comma) const;
  // Writes the value at the top of table's interpreter stack the same way (a
  // table with its fields at indent + 4; nil for an empty stack); the stack is
  // left as it was.
  static void writeValue(int indent, const LuaTable& table, io::OutputStream& out);
  // count blanks, one byte per write.
  static void writeIndent(int count, io::OutputStream& out);
  // The 0-terminated text, one byte per write.
  static void writeText(io::OutputStream& out, const char* text);

protected:
  // The interpreter's current thread; throws the type message for a handle without a state.
  lua_State* lua() const;
  // Pushes the table; throws the type message when the handle holds none.
  void push() const;

private:
  // Pushes t[name] and sets the stack top back at the end of the call.
  class CallScope {
  public:
    CallScope(const LuaTable& table, const char* name);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    lua_State* L_;
    int top_;
  };
  void pushArgument(double value) const;
  void pushArgument(float value) const { pushArgument(static_cast<double>(value)); }
  void pushArgument(int value) const { pushArgument(static_cast<double>(value)); }
  void pushArgument(bool value) const;
  void pushArgument(const char* value) const;
  void pushArgument(const lang::String& value) const;
  template <std::size_t N>
  void pushArgument(const char (&value)[N]) const {
    pushArgument(static_cast<const char*>(value));
  }
  // Calls the function below the nargs arguments on top of the stack.
  void callPushed(int nargs);

private:
  friend class LuaState;
  LuaTable(LuaState* state, int ref) : state_(state), ref_(ref) {}

  void release();

  LuaState* state_;
  int ref_;
};

} // namespace lua

#endif
