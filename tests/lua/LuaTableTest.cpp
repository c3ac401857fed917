// The interpreter state's stack access and chunk loading, and table handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "io/IOException.h"
#include "lauxlib.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

using scripttest::luaError;
using scripttest::run;
using scripttest::text;

namespace {

// Fixture that gives each test its own interpreter. The table handles and the tests' raw API calls
// share one Lua stack through L(), so many tests end by checking lua_gettop: a handle method that
// left a value behind, even on a throwing path, would show up there.
class LuaTableTest : public ::testing::Test {
protected:
  lua_State* L() { return state.lua(); }

  // Declared before state, so it is constructed first and destroyed last and spans the
  // interpreter's whole life, opening and closing included.
  support::LogCapture quiet;
  lua::LuaState state;
};

TEST_F(LuaTableTest, StateOpensTheLibrariesButNotDebug) {
  lua::LuaTable g = state.globals();
  for (const char* name : {"package", "table", "io", "os", "string", "math", "coroutine", "profiler"})
    EXPECT_TRUE(g.isTable(name)) << name;
  EXPECT_FALSE(g.isTable("debug"));
  // "error" is the engine's handler, not the library's.
  lua_getglobal(L(), "error");
  EXPECT_TRUE(lua_iscfunction(L(), -1));
  // lua_getupvalue also pushes the upvalue, so the next line reads that value at -1, not the
  // function. It must be the address of this very state, which is how the C handler gets back to
  // its owner.
  EXPECT_EQ(lua_getupvalue(L(), -1, 1), std::string(""));
  EXPECT_EQ(lua_touserdata(L(), -1), &state);
  lua_settop(L(), 0);
}

TEST_F(LuaTableTest, TypeNamesAndChecks) {
  // Shifted by one because the types start at LUA_TNONE, -1: names[0] is for -1 and names[10] for
  // 9, one past LUA_TTHREAD. Both ends must give INVALID instead of reading outside the known
  // types.
  const char* names[] = {"INVALID", "NIL",   "BOOLEAN",  "LIGHTUSERDATA", "NUMBER", "STRING",
                         "TABLE",   "FUNCTION", "USERDATA", "THREAD",     "INVALID"};
  for (int type = -1; type <= 9; ++type)
    EXPECT_STREQ(lua::LuaState::getTypeName(type), names[type + 1]);

  lua::LuaStackRestore restore(L());
  // The cases below count on this layout: 1 is the string "5", 2 the number 5, 3 nil. So -2 is the
  // number, while 4 and -4 lie just outside the three slots.
  lua_pushstring(L(), "5");
  lua_pushnumber(L(), 5);
  lua_pushnil(L());
  struct Case {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {[&] { state.toNumber(1); }, "Excepted type NUMBER at stack position 1 but found STRING"},
      {[&] { state.toString(-2); }, "Excepted type STRING at stack position -2 but found NUMBER"},
      {[&] { state.toBoolean(3); }, "Excepted type BOOLEAN at stack position 3 but found NIL"},
      {[&] { state.toTable(4); }, "Excepted type TABLE at stack position 4 but found INVALID"},
      {[&] { state.toTable(-4); }, "Excepted type TABLE at stack position -4 but found INVALID"},
      {[&] { state.checkType(-1000, LUA_TNIL); },
       "Excepted type NIL at stack position -1000 but found INVALID"},
  };
  // The checks compare actual types: "5" at position 1 is refused as a number although
  // lua_tonumber would convert it. With no script running, the message ends in the note about the
  // call stack.
  for (const Case& c : cases)
    EXPECT_EQ(luaError(c.read), c.message + " (call stack not available)");
  EXPECT_EQ(state.toNumber(2), 5.0f);
  EXPECT_STREQ(state.toString(1), "5");
  // None of the failed reads may push or pop; the three values are still there.
  EXPECT_EQ(lua_gettop(L()), 3);
}

TEST_F(LuaTableTest, ChunkWithEnvironmentSeesOnlyItsTable) {
  lua::LuaTable env(&state);
  env.setNumber("given", 2);
  // The chunk's globals are looked up in env with no fallback to the real global table, so given
  // is 2 and answer 42, while print and math are nil.
  run(env, "answer = given * 21\nhasPrint = print ~= nil\nhasMath = math ~= nil\n");
  EXPECT_EQ(env.getNumber("answer"), 42.0f);
  EXPECT_FALSE(env.getBoolean("hasPrint"));
  EXPECT_FALSE(env.getBoolean("hasMath"));
  EXPECT_FALSE(state.globals().isNumber("answer"));
  // Without an environment the chunk runs in the global table.
  support::MemoryInputStream in("g.lua", "answer = 1");
  state.compile(nullptr, in, in.available(), "g.lua");
  EXPECT_EQ(state.globals().getNumber("answer"), 1.0f);
}

TEST_F(LuaTableTest, LoadingReportsStreamErrorsAndRefusesPrecompiledChunksOnRequest) {
  lua::LuaTable env(&state);
  // 5012 bytes with x = 1 at the very front. Cut anywhere in the spaces, the text is still a valid
  // chunk, so a loader that took a failed read for the end of input would run it and set x.
  std::string source = "x = 1 " + std::string(5000, ' ') + " y = 2";
  support::MemoryInputStream failing("broken.lua", source, 3000);
  try {
    env.compile(failing);
    FAIL() << "no exception";
  } catch (const io::IOException& e) {
    EXPECT_EQ(text(e.getMessageText()), "Failed to read broken.lua");
  }
  EXPECT_FALSE(env.isNumber("x"));

  // A precompiled chunk made by the interpreter itself.
  lua_getglobal(L(), "string");
  lua_getfield(L(), -1, "dump");
  ASSERT_EQ(luaL_loadstring(L(), "z = 3"), 0);
  // Calls string.dump with the loaded function as its one argument; both are popped and the binary
  // string takes their place.
  state.call(1, 1);
  size_t n;
  const char* bytes = lua_tolstring(L(), -1, &n);
  // Copied with its length, since a binary chunk may hold zero bytes, and before the stack is
  // cleared, since Lua may collect the string once nothing refers to it.
  std::string binary(bytes, n);
  lua_settop(L(), 0);

  support::MemoryInputStream refused("level.lua", binary);
  // The same bytes go through both entry points: compileSource takes only text and must throw
  // before running anything, while compile loads them.
  EXPECT_EQ(luaError([&] { env.compileSource(refused); }),
            "Error while compiling Lua: level.lua: precompiled chunks are not accepted");
  EXPECT_FALSE(env.isNumber("z"));
  support::MemoryInputStream accepted("script.luac", binary);
  env.compile(accepted);
  EXPECT_EQ(env.getNumber("z"), 3.0f);
}

TEST_F(LuaTableTest, SettersAndGettersAreRawAndTyped) {
  lua::LuaTable t(&state);
  t.setNumber("speed", 2.5f);
  t.setString("name", lang::String("box"));
  t.setString("cut", "a");
  t.setString(3, "three");
  t.setBoolean("on", true);
  t.setBoolean(lang::String("off"), false);
  lua::LuaTable inner(&state);
  inner.setNumber("x", 1);
  t.setTable("inner", &inner);
  // A null table stores nil, which is no entry at all: "none" is absent from the size below and
  // reads back as NIL.
  t.setTable(lang::String("none"), nullptr);
  // A metatable takes no part.
  state.pushTable(&t);
  // Setters or getters that honoured metamethods would fail here: __newindex would swallow "late",
  // and __index would answer 99 for "missing" where the test expects an exception.
  ASSERT_EQ(luaL_dostring(L(), "return {__index = function() return 99 end, "
                               "__newindex = function() end}"),
            0);
  lua_setmetatable(L(), 1);
  lua_settop(L(), 0);
  t.setNumber("late", 7);

  EXPECT_EQ(t.getNumber("speed"), 2.5f);

  EXPECT_EQ(t.getNumber(lang::String("late")), 7.0f);
  EXPECT_EQ(text(t.getString("name")), "box");
  EXPECT_EQ(text(t.getString(3)), "three");
  EXPECT_TRUE(t.getBoolean("on"));
  EXPECT_FALSE(t.getBoolean("off"));
  EXPECT_EQ(t.getTable("inner").getNumber("x"), 1.0f);
  // speed, name, cut, 3, on, off, inner and late.
  EXPECT_EQ(t.size(), 8);
  t.remove("late");
  EXPECT_FALSE(t.isNumber("late"));

  struct Case {
    std::function<void()> get;
    const char* message;
  } cases[] = {
      {[&] { t.getNumber("missing"); }, "Tried to get value missing from table, but type was NIL instead of NUMBER"},
      {[&] { t.getString(1); }, "Tried to get value 1 from table, but type was NIL instead of STRING"},
      {[&] { t.getNumber(3); }, "Tried to get value 3 from table, but type was STRING instead of NUMBER"},
      {[&] { t.getString("speed"); }, "Tried to get value speed from table, but type was NUMBER instead of STRING"},
      {[&] { t.getTable("on"); }, "Tried to get value on from table, but type was BOOLEAN instead of TABLE"},
      {[&] { t.getTable(lang::String("none")); }, "Tried to get value none from table, but type was NIL instead of TABLE"},
      {[&] { t.getBoolean(3); }, "Tried to get value 3 from table, but type was STRING instead of BOOLEAN"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(luaError(c.get), c.message);
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTableTest, QueriesFollowTheInterpretersConversions) {
  lua::LuaTable t(&state);
  run(t, "digits = '12'\nword = 'x'\nnumber = 5\nflag = false\nsub = {}\n");
  // The is... queries accept what Lua could convert, but the getters demand the exact type. A true
  // isNumber is therefore no promise that getNumber will not throw.
  EXPECT_TRUE(t.isNumber("digits"));
  EXPECT_EQ(luaError([&] { t.getNumber("digits"); }),
            "Tried to get value digits from table, but type was STRING instead of NUMBER");
  EXPECT_TRUE(t.isString("number"));
  EXPECT_EQ(luaError([&] { t.getString("number"); }),
            "Tried to get value number from table, but type was NUMBER instead of STRING");
  EXPECT_FALSE(t.isNumber("word"));
  // A stored false is still a boolean; only the missing key, which is nil, is not.
  EXPECT_TRUE(t.isBoolean("flag"));
  EXPECT_FALSE(t.isBoolean("missing"));
  EXPECT_TRUE(t.isTable("sub"));
  EXPECT_TRUE(t.isTable(lang::String("sub")));
  EXPECT_FALSE(t.isTable(1));
  EXPECT_FALSE(t.isNumber(1));
  EXPECT_FALSE(t.isBoolean(1));
  run(t, "world = { box = {}, count = 3 }\n");
  EXPECT_TRUE(t.isTableIn("world", "box"));
  EXPECT_FALSE(t.isTableIn("world", "count"));
  EXPECT_FALSE(t.isTableIn("world", "missing"));
  // The outer value must be a table, or the query throws; a missing or mistyped inner value merely
  // gives false.
  EXPECT_EQ(luaError([&] { t.isTableIn("number", "box"); }),
            "Tried to get value number from table, but type was NUMBER instead of TABLE");
  // Queries do not turn the number into a string in place.
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_EQ(t.getNumber("number"), 5.0f);
}

TEST_F(LuaTableTest, HandlesShareTablesAndKeepThemAlive) {
  lua::LuaTable a(&state);
  a.setNumber("n", 1);
  lua::LuaTable b;
  b = a;
  b.setNumber("n", 2);
  EXPECT_EQ(a.getNumber("n"), 2.0f);
  // Each handle holds a registry reference of its own to the one shared table, so releasing one
  // cannot invalidate the other.
  EXPECT_NE(a.ref(), b.ref());
  // Self-assignment must not release the reference it is about to copy; the read after a full
  // collection would then miss the table.
  a = a;
  lua_gc(L(), LUA_GCCOLLECT, 0);
  EXPECT_EQ(a.getNumber("n"), 2.0f);
  lua::LuaTable c(a);
  a = lua::LuaTable();
  // An emptied handle has reference -1 and no state, the same as a default-constructed one.
  EXPECT_EQ(a.ref(), -1);
  EXPECT_EQ(a.state(), nullptr);
  lua_gc(L(), LUA_GCCOLLECT, 0);
  EXPECT_EQ(c.getNumber("n"), 2.0f);

  // Every operation on an empty handle throws the type message and leaves the stack alone.
  lua::LuaTable empty;
  const std::string kMessage = "Excepted type TABLE at stack position -1 but found NIL";
  EXPECT_EQ(luaError([&] { empty.getNumber("n"); }), kMessage);
  EXPECT_EQ(luaError([&] { empty.pushValue("n"); }), kMessage);
  support::MemoryOutputStream out;
  EXPECT_EQ(luaError([&] { empty.write(out, 0, false); }), kMessage);
  lua::LuaTable unreferenced(&state);
  unreferenced = lua::LuaTable();
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTableTest, EverySetterTakesNameStringAndIndexKeys) {
  lua::LuaTable t(&state);
  lua::LuaTable inner(&state);
  t.setNumber(1, 11);
  t.setBoolean(2, true);
  t.setString(lang::String("s"), "x");
  t.setTable(4, &inner);
  t.setNumber(lang::String("byString"), 5);
  t.setBoolean("b", false);
  EXPECT_EQ(t.getNumber(1), 11.0f);
  EXPECT_TRUE(t.getBoolean(2));
  EXPECT_EQ(text(t.getString("s")), "x");
  EXPECT_EQ(t.getTable(4).ref() >= 0, true);
  EXPECT_EQ(t.getNumber("byString"), 5.0f);
  EXPECT_FALSE(t.getBoolean("b"));
  // Keys 1, 2, "s", 4, "byString" and "b": name and index keys live side by side in one table.
  EXPECT_EQ(t.size(), 6);
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTableTest, CallsScriptFunctionsByName) {
  lua::LuaTable t(&state);
  // update keeps the chunk's environment, so total is stored in t and lasts between calls: 2 * 3 =
  // 6, then 6 + 1 * 4 = 10.
  run(t, "function update(a, b) total = (total or 0) + a * b end\nnotAFunction = 3\n");
  t.call("update", 2, 3);
  t.call("update", 1, 4);
  EXPECT_EQ(t.getNumber("total"), 10.0f);
  // Mixed arguments arrive with their own types, in order.
  lua::LuaTable globals = state.globals();
  // Run in the global table because it needs select, type and tostring, which a bare environment
  // lacks. The extra parentheses cut select's results down to the one argument at i.
  run(globals, "function collide(...) seen = '' for i = 1, select('#', ...) do "
               "seen = seen .. type((select(i, ...))) .. '=' .. tostring((select(i, ...))) .. ' ' end end");
  globals.call("collide", "a", lang::String("b"), 1.5f, 2.25, -3, true, false);
  EXPECT_EQ(text(globals.getString("seen")),
            "string=a string=b number=1.5 number=2.25 number=-3 boolean=true boolean=false ");
  EXPECT_EQ(lua_gettop(L()), 0);
  // What is not a function is named before anything is called, in the
  // caller's words when it gives them; a table that can be called still is.
  EXPECT_EQ(luaError([&] { t.call("notAFunction"); }),
            "notAFunction is not a function: it is a number");
  EXPECT_EQ(luaError([&] { t.call("nosuch", 1); }), "nosuch is not a function: it is nil");
  // Supplies the caller's wording. It gets the name looked up and the Lua type name of what was
  // found there, and its text becomes the exception's message.
  struct Explained : lua::MissingFunction {
    lang::String notAFunction(const char* name, const char* type) const override {
      return lang::String(name) + " is missing (" + type + ")";
    }
  } explained;
  EXPECT_EQ(luaError([&] { t.call(explained, "nosuch", 1); }), "nosuch is missing (nil)");
  EXPECT_EQ(luaError([&] { t.call(explained, "notAFunction"); }), "notAFunction is missing (number)");
  // When the function exists the explanation goes unused and the call runs as usual: 10 + 1 * 1 =
  // 11. The refused calls in between left total alone.
  t.call(explained, "update", 1, 1);
  EXPECT_EQ(t.getNumber("total"), 11.0f);
  EXPECT_EQ(lua_gettop(L()), 0);
  // Having a metatable is not enough to be callable: plain has one without __call and must be
  // refused like any other table.
  run(globals, "callable = setmetatable({}, {__call = function(self, a) calledWith = a end})\n"
               "plain = setmetatable({}, {})\n");
  globals.call("callable", 7);
  EXPECT_EQ(globals.getNumber("calledWith"), 7.0f);
  EXPECT_EQ(luaError([&] { globals.call("plain"); }), "plain is not a function: it is a table");
  EXPECT_EQ(lua_gettop(L()), 0);
  t.pushValue("notAFunction");
  EXPECT_EQ(lua_gettop(L()), 1);
  EXPECT_EQ(lua_tonumber(L(), 1), 3.0f);
  lua_settop(L(), 0);
}

// The walk meets the entries in the order of the interpreter's own next.
TEST_F(LuaTableTest, IteratorWalksInTheInterpretersOrder) {
  lua::LuaTable t = state.globals();
  // Seven entries: a, 7, b, 2.5, c, false, and 'first' under key 1. The script records its own
  // pairs order with non-string keys shown as '?', and the C++ walk builds the same text to
  // compare.
  run(t, "w = {a = {1}, [7] = 'seven', b = true, [2.5] = {}, c = {x = 1}, 'first', [false] = 0}\n"
         "order = '' for k, v in pairs(w) do order = order .. type(k) .. ':' .. "
         "(type(k) == 'string' and k or '?') .. '=' .. type(v) .. ' ' end\n");
  // Indexed by the LUA_T constants, from LUA_TNIL, 0, to LUA_TTHREAD, 8.
  static const char* const kTypes[] = {"nil", "boolean", "lightuserdata", "number", "string",
                                       "table", "function", "userdata", "thread"};
  std::string walked;
  lua::LuaTable w = t.getTable("w");
  for (lua::LuaTable::Iterator it(w); it.next();) {
    std::string key = it.keyType() == LUA_TSTRING ? text(it.stringKey()) : "?";
    walked += std::string(kTypes[it.keyType()]) + ":" + key + "=" + kTypes[it.valueType()] + " ";
    // True for keys 7 and 1. Asking for the wrong type must throw without disturbing the walk,
    // which goes on afterwards. rfind with position 0 compares only the start of the message,
    // leaving out the call stack note.
    if (it.keyType() == LUA_TNUMBER && it.valueType() == LUA_TSTRING) {
      EXPECT_EQ(luaError([&] { it.stringKey(); }).rfind(
                    "Excepted type STRING at stack position -1 but found NUMBER", 0),
                0u);
      EXPECT_EQ(luaError([&] { it.tableValue(); }).rfind(
                    "Excepted type TABLE at stack position -1 but found STRING", 0),
                0u);
    }
    if (it.valueType() == LUA_TTABLE) {
      // The tables under a and c hold one entry each; the one under 2.5, whose key shows as "?",
      // is empty, so 1 - 1 = 0.
      EXPECT_EQ(it.tableValue().size(), 1 - int(key == "?"));
    }
  }
  EXPECT_EQ(walked, text(t.getString("order")));
  EXPECT_EQ(lua_gettop(L()), 0);

  // Entries cleared while walking; the walk stays ended; an empty table.
  int seen = 0;
  lua::LuaTable::Iterator it(w);
  // Lua's next allows clearing existing fields during a traversal, but not adding new ones, so
  // removing the current entry is fine here.
  while (it.next()) {
    ++seen;
    if (it.keyType() == LUA_TSTRING)
      w.remove(it.stringKey());
  }
  EXPECT_EQ(seen, 7);
  // The iterator has to remember that it ended: lua_next given a nil key would start over from the
  // first entry.
  EXPECT_FALSE(it.next());
  // a, b and c were removed; 7, 2.5, 1 and false remain.
  EXPECT_EQ(w.size(), 4);
  lua::LuaTable empty(&state);
  EXPECT_FALSE(lua::LuaTable::Iterator(empty).next());
  // Braces, because with parentheses this would declare a function instead of constructing an
  // iterator. The constructor itself rejects an empty handle, before any call to next.
  EXPECT_EQ(luaError([&] { lua::LuaTable::Iterator none{lua::LuaTable()}; }),
            "Excepted type TABLE at stack position -1 but found NIL");

  // Types without conversion.
  run(t, "digits = '12' number = 12");
  // getType reports the stored type, so '12' is a string here although isNumber would accept it.
  EXPECT_EQ(t.getType("digits"), LUA_TSTRING);
  EXPECT_EQ(t.getType("number"), LUA_TNUMBER);
  EXPECT_EQ(t.getType("w"), LUA_TTABLE);
  EXPECT_EQ(t.getType("missing"), LUA_TNIL);
  // The finished iterator is still in scope, so an ended walk must hold nothing on the stack.
  EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
