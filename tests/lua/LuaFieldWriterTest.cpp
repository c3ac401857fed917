// Field writes into many tables against the table handles' own setters.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "lua/LuaException.h"
#include "lua/LuaFieldWriter.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

using scripttest::run;

namespace {

// The table's entries in traversal order, which shows where each key went.
std::string entries(lua::LuaState& state, const lua::LuaTable& parent, const char* key) {
  lua_State* L = state.lua();
  parent.pushValue(key);
  std::string out;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    out += lua_tostring(L, -2);
    out += '=';
    out += lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                : lua_isnumber(L, -1) ? std::to_string(lua_tonumber(L, -1))
                                                      : lua_typename(L, lua_type(L, -1));
    out += ' ';
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return out;
}

std::string message(const lang::Exception& e) { return e.getMessage().format().c_str(); }

const char* const KEYS[] = {"x", "y", "angle", "sleeping", "a", "b", "c", "d", "e"};

// Tables as the frame's write-back meets them: keys there, a key cleared to
// nil, no keys at all, and a metatable that refuses every new key (writes
// are raw).
const char* const TABLES =
    "local refuse = { __newindex = function() error('not raw') end }\n"
    "function make()\n"
    "  return { setmetatable({ name = 'p', x = 0, y = 0, angle = 0, mass = 2 }, refuse),\n"
    "           { x = 1, sleeping = true, y = nil, z = 5 },\n"
    "           setmetatable({}, refuse) }\n"
    "end\n"
    "bySetters, byWriter = make(), make()\n"
    "bySetters[2].sleeping = nil byWriter[2].sleeping = nil\n";

// The same writes into tables i = 1, 2, 3, through set(i, key, value): every
// key of each, twice, new keys making the tables grow on the way.
template <class Set>
void writeAll(Set set) {
  for (int round = 0; round < 2; ++round)
    for (int i = 1; i <= 3; ++i)
      for (int k = 0; k < 9; ++k)
        set(i, k, round * 100.f + i * 10.f + k);
}

TEST(LuaFieldWriter, LeavesTablesAsTheSettersDo) {
  lua::LuaState state;
  lua::LuaTable g = state.globals();
  run(g, TABLES);
  lua::LuaTable setters = g.getTable("bySetters"), writer = g.getTable("byWriter");
  writeAll([&](int i, int k, float v) {
    lua::LuaTable t = setters.getTable(i);
    if (k % 3 == 2)
      t.setBoolean(KEYS[k], v > 100.f);
    else
      t.setNumber(KEYS[k], v);
  });
  int top = lua_gettop(state.lua());
  {
    lua::LuaFieldWriter w(&state, KEYS, 9);
    lua::LuaTable tables[3] = {writer.getTable(1), writer.getTable(2), writer.getTable(3)};
    writeAll([&](int i, int k, float v) {
      w.prefetchTable(tables[i % 3]);
      w.prefetchKeys(tables[i - 1]);
      w.select(tables[i - 1]);
      if (k % 3 == 2)
        w.setBoolean(k, v > 100.f);
      else
        w.setNumber(k, v);
    });
  }
  EXPECT_EQ(lua_gettop(state.lua()), top);
  for (int i = 1; i <= 3; ++i) {
    std::string key = std::to_string(i);
    run(g, "a, b = bySetters[" + key + "], byWriter[" + key + "]");
    EXPECT_EQ(entries(state, g, "a"), entries(state, g, "b")) << "table " << i;
  }
  run(g, "assert(byWriter[3].angle == true and byWriter[1].x == 110 and byWriter[2].y == 121)");
}

TEST(LuaFieldWriter, RefusesWhatTheHandlesRefuse) {
  lua::LuaState state;
  lua::LuaTable g = state.globals();
  run(g, "joints = { j = {}, k = 3 }");
  lua::LuaTable joints = g.getTable("joints"), empty;
  int top = lua_gettop(state.lua());
  auto thrown = [&](auto f) {
    try {
      f();
    } catch (const lang::Exception& e) {
      return message(e);
    }
    return std::string("nothing");
  };
  lua::LuaFieldWriter w(&state, KEYS, 2);
  EXPECT_EQ(thrown([&] { w.select(empty); }), thrown([&] { empty.setNumber("x", 1.f); }));
  EXPECT_EQ(thrown([&] { w.select(joints, "k"); }), thrown([&] { joints.getTable("k"); }));
  EXPECT_EQ(thrown([&] { w.select(joints, "m"); }),
            "Tried to get value m from table, but type was NIL instead of TABLE");
  w.prefetchTable(empty); // hints change nothing, also for an empty handle
  w.prefetchKeys(empty);
  w.select(joints, "j");
  w.setNumber(1, 4.f);
  EXPECT_EQ(joints.getTable("j").getNumber("y"), 4.f);
  EXPECT_EQ(lua_gettop(state.lua()), top + 3); // the keys and the table
}

// select(parent, key, hint) after the parent changed between two frames:
// the second frame's writes go to what parent[key] is then, as without the
// hint, and the hint serves again on the frame after.
TEST(LuaFieldWriter, EntryHintsFollowTheParent) {
  struct Case {
    const char* change; // run between the frames; j2 is the entry written
  };
  const Case cases[] = {
      {""},
      {"joints.j2 = { x = 0 }"},                                    // replaced
      {"joints.j2 = nil collectgarbage() joints.j2 = { x = 0 }"},  // gone and made again
      {"for i = 1, 40 do joints['n' .. i] = {} end"},               // the parent grew
      {"for i = 1, 40 do joints['n' .. i] = {} end joints.j1 = nil joints.j3 = nil "
       "collectgarbage() for i = 1, 40 do joints['n' .. i] = nil end collectgarbage() "
       "for i = 1, 40 do joints['m' .. i] = {} end"},               // rehashed, keys moved
      {"joints = { j2 = { x = 0 } }"},                              // another parent
  };
  for (const Case& c : cases) {
    lua::LuaState state;
    lua::LuaTable g = state.globals();
    run(g, "joints = { j1 = {}, j2 = { x = 0 }, j3 = {} } first = joints.j2");
    lua::LuaEntryHint hint;
    auto frame = [&](float x) {
      lua::LuaFieldWriter w(&state, KEYS, 1);
      lua::LuaTable joints = g.getTable("joints");
      w.select(joints, "j2", hint);
      w.setNumber(0, x);
    };
    frame(1.f);
    run(g, c.change);
    frame(2.f);
    frame(3.f);
    run(g, "assert(joints.j2.x == 3, 'j2.x is ' .. joints.j2.x)\n"
           "assert(first == joints.j2 or first.x == 1, 'the first table changed')");
  }
  // A hint to the node of another key is not taken; one whose key no longer
  // holds a table gives the message that the lookup gives.
  lua::LuaState state;
  lua::LuaTable g = state.globals();
  run(g, "joints = { j = {}, k = {} }");
  lua::LuaTable joints = g.getTable("joints");
  lua::LuaEntryHint hint;
  lua::LuaFieldWriter w(&state, KEYS, 1);
  w.select(joints, "k", hint);
  w.select(joints, "j", hint);
  w.setNumber(0, 4.f);
  run(g, "assert(joints.j.x == 4 and joints.k.x == nil)");
  run(g, "joints.j = 5");
  EXPECT_EQ(scripttest::luaError([&] { w.select(joints, "j", hint); }),
            "Tried to get value j from table, but type was NUMBER instead of TABLE");
}

} // namespace
