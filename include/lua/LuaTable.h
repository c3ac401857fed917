#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include "lang/Object.h"
#include "lang/String.h"

struct lua_State;

namespace io {
class InputStream;
class OutputStream;
}

namespace lua {

class LuaState;

// The error of calling a script function by name that is not one
// (LuaTable::call): the caller knows what the function is for and what
// should have defined it.
class MissingFunction {
public:
  // The whole message for t[name] holding a value of type (the
  // interpreter's name: "nil", "number", ...) that cannot be called.
  virtual lang::String notAFunction(const char* name, const char* type) const = 0;

protected:
  ~MissingFunction() = default;
};

// A handle on one Lua table, kept alive by a reference in the interpreter's
// registry. Reads and writes are raw (metatables never take part) and leave
// the Lua stack as they found it, also when they throw. Every operation but
// assignment and destruction throws the type message (TABLE expected, NIL
// found) on an empty handle. Destroy handles before their state.
class LuaTable : public lang::Object {
public:
  // The most bytes of Lua source that write gives (16 MB), and so the most
  // that compileData accepts.
  static const int MAX_SOURCE_BYTES = 16 << 20;
  // write hands a stream its text in pieces of this many bytes or more
  // (64 KB), the last but one; text that it holds whole first (a file,
  // which is loaded back, or text that may pass MAX_SOURCE_BYTES) in one.
  static const int WRITE_PIECE = 64 << 10;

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
  // Setters: t[key] = value, raw, for a key of const char*, lang::String or int.
  template <class K>
  void setString(const K& key, const lang::String& value) {
    set(Key(key), Value(value.c_str()));
  }
  template <class K>
  void setString(const K& key, const char* value) {
    set(Key(key), Value(value));
  }
  template <class K>
  void setNumber(const K& key, float value) {
    set(Key(key), Value(value));
  }
  template <class K>
  void setBoolean(const K& key, bool value) {
    set(Key(key), Value(value));
  }
  // t[key] = the referenced table, or nil for a null pointer or an empty handle.
  template <class K>
  void setTable(const K& key, const LuaTable* value) {
    set(Key(key), Value(value));
  }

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
  // Whether t[key][inner] is a table, without a handle on t[key]; throws
  // getTable's message when t[key] is not a table.
  bool isTableIn(const char* key, const lang::String& inner) const;
  bool isBoolean(const char* key) const;
  bool isBoolean(int index) const;

  // The interpreter's type number of t[key] (LUA_TNIL when missing), raw and
  // without conversion: a numeric string is LUA_TSTRING.
  int getType(const char* key) const;
  int getType(int index) const;

  // Leaves exactly t[key] on the stack.
  void pushValue(const char* key) const;
  // The number of entries, array and hash part alike.
  int size() const;

  // Runs the stream's Lua source with this table as its environment.
  void compile(io::InputStream& in);
  // The same, refusing precompiled chunks: for files from outside the program.
  void compileSource(io::InputStream& in);
  // The same, refusing too source that does more than assign constants or
  // is larger than write gives (LuaState::DATA): for the per-user files. The
  // table must have no metatable.
  void compileData(io::InputStream& in);

  // Calls the function t[name] with the arguments and no results, through
  // LuaState::call: numbers (float, double, int), booleans and strings
  // (const char*, lang::String) are pushed as such. Throws
  // lua::LuaException "<name> is not a function: it is nil" (or "... it is
  // a number", the value's type) before the call when t[name] cannot be
  // called; with missing, its message instead.
  template <class... A>
  void call(const char* name, const A&... args) {
    Call c(*this, name, nullptr);
    (c.push(args), ...);
    c.run(static_cast<int>(sizeof...(A)));
  }
  template <class... A>
  void call(const MissingFunction& missing, const char* name, const A&... args) {
    Call c(*this, name, &missing);
    (c.push(args), ...);
    c.run(static_cast<int>(sizeof...(A)));
  }

  // Writes the table as Lua source that loads back to an equal table (see
  // LuaTable_writer.cpp); a whole file is written with indent 0 and no commas.
  // Throws lua::LuaException before writing anything for a table that
  // contains itself, nests too deeply, (without commas) has a key that is
  // not a name, or would give more than MAX_SOURCE_BYTES of text.
  void write(io::OutputStream& out, int indent, bool comma) const;
  // Writes the value at the top of table's interpreter stack the same way (a
  // table with its fields at indent + 4; nil for an empty stack); the stack is
  // left as it was.
  static void writeValue(int indent, const LuaTable& table, io::OutputStream& out);
  // count blanks, one byte per write.
  static void writeIndent(int count, io::OutputStream& out);
  // The 0-terminated text, one byte per write.
  static void writeText(io::OutputStream& out, const char* text);

  // The entries in the interpreter's traversal order (below).
  class Iterator;

protected:
  // The interpreter's current thread; throws the type message for a handle without a state.
  lua_State* lua() const;
  // Pushes the table; throws the type message when the handle holds none.
  void push() const;

private:
  friend class LuaState;

  // A setter's key: a string (name) or an array index.
  struct Key {
    Key(const char* key) : name(key), index(0) {}
    Key(const lang::String& key) : name(key.c_str()), index(0) {}
    Key(int key) : name(nullptr), index(key) {}
    const char* name;
    int index;
  };
  // A setter's value.
  struct Value {
    enum Kind { STRING, NUMBER, BOOLEAN, TABLE };
    explicit Value(const char* v) : kind(STRING), string(v) {}
    explicit Value(float v) : kind(NUMBER), number(v) {}
    explicit Value(bool v) : kind(BOOLEAN), boolean(v) {}
    explicit Value(const LuaTable* v) : kind(TABLE), table(v) {}
    Kind kind;
    union {
      const char* string;
      float number;
      bool boolean;
      const LuaTable* table;
    };
  };
  void set(const Key& key, const Value& value);

  // One call in progress: t[name] pushed, then the arguments; the stack is
  // restored when it ends.
  class Call {
  public:
    Call(const LuaTable& table, const char* name, const MissingFunction* missing);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    void push(double value);
    void push(float value) { push(static_cast<double>(value)); }
    void push(int value) { push(static_cast<double>(value)); }
    void push(bool value);
    void push(const char* value);
    void push(const lang::String& value) { push(value.c_str()); }
    void run(int count);

  private:
    const LuaTable& table_;
    const char* name_;
    const MissingFunction* missing_;
    lua_State* L_;
    int top_;
  };

  LuaTable(LuaState* state, int ref) : state_(state), ref_(ref) {}

  void release();

  LuaState* state_;
  int ref_;
};

// The entries in the interpreter's traversal order, raw:
//   for (LuaTable::Iterator it(table); it.next();) use(it.stringKey(), it.tableValue());
// The current key and value are held by registry references, not on the
// stack. Entries may be changed or cleared while the table is walked, but
// none added.
class LuaTable::Iterator {
public:
  explicit Iterator(const LuaTable& table);
  ~Iterator();
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;

  // Moves to the next entry; false after the last one (and from then on).
  bool next();
  // Type numbers of the current key and value.
  int keyType() const;
  int valueType() const;
  // The key or the value; another type throws the state's type message.
  lang::String stringKey() const;
  LuaTable tableValue() const;

private:
  // Pushes the referenced value and checks its type.
  void pushChecked(int ref, int type) const;
  int typeOf(int ref) const;

  LuaTable table_;
  int key_;
  int value_;
  bool done_;
};

} // namespace lua

#endif
