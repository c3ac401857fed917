// Engine objects bound to Lua tables, and the typed dispatch adapters.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"

using scripttest::luaError;
using scripttest::run;
using scripttest::text;

namespace {

// A second base ahead of the bound one, so members need a this-adjustment.
struct Counter {
  // The virtual destructor and the counter give this base a size of its own, so the LuaObject part
  // of Game lies at another address than the Game itself.
  virtual ~Counter() {}
  int calls = 0;
};

class Game : public Counter, public lua::LuaObject {
public:
  // Methods registered with a list of names have these quoted in type errors; for the others the
  // error gives the argument's position, as in "argument 1 of getAngle".
  explicit Game(lua::LuaState* state) : lua::LuaObject(state) {
    registerMethod("requestExit", this, &Game::requestExit);
    registerMethod("setBGColor", this, &Game::setBGColor, "r, g, b");
    registerMethod("setPhysicsEnabled", this, &Game::setPhysicsEnabled);
    registerMethod("isPhysicsEnabled", this, &Game::isPhysicsEnabled);
    // Scripts run on the game find this print in the game's table, so their print('x') ends up in
    // log.
    registerMethod("print", this, &Game::print, "text");
    registerMethod("getAngle", this, &Game::getAngle);
    // The script's name differs from the method's: a member called getString would hide the
    // inherited getString, with which the tests read fields of the game.
    registerMethod("getString", this, &Game::lookUpString);
    registerMethod("createBox", this, &Game::createBox,
                   "name, sprite, x, y, w, h, a, d, f, fixed, bullet, r");
    registerMethod("drawLine2D", this, &Game::drawLine2D);
    registerRawMethod<&Game::sum>("sum", this, "a, b");
  }

  void requestExit() { ++calls; }
  // The weights 1, 10 and 100 make the order of the arguments visible: (1, 2, 3) gives 1 + 20 +
  // 300 = 321, and any swap gives another number.
  void setBGColor(float r, float g, float b) { log = std::to_string(r + g * 10 + b * 100); }
  void setPhysicsEnabled(bool on) { physics = on; }
  bool isPhysicsEnabled() const { return physics; }
  void print(lang::String s) { log = s.c_str(); }
  float getAngle(lang::String name) { return name == "box" ? 0.5f : -1.0f; }
  lang::String lookUpString(lang::String group, lang::String id) { return group + "." + id; }
  // Twelve parameters, the longest signature.
  void createBox(lang::String name, lang::String sprite, float x, float y, float w, float h, float a,
                 float d, float f, bool fixed, bool bullet, float r) {
    // The flags show as upper case for true and lower case for false, fixed before bullet, so "Fb"
    // means fixed but not a bullet.
    log = text(name) + text(sprite) + std::to_string(x + y + w + h + a + d + f + r) +
          (fixed ? "F" : "f") + (bullet ? "B" : "b");
  }
  void drawLine2D(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    log = std::to_string(a + b + c + d + e + f + g + h + i);
  }
  // A raw method returns how many of the values it pushed are results: here the sum and a string,
  // which the script receives as a, b.
  int sum(lua::LuaState* state) {
    lua_pushnumber(state->lua(), state->toNumber(1) + state->toNumber(2));
    lua_pushstring(state->lua(), "second");
    return 2;
  }

  bool physics = false;
  std::string log;
};

// Members are built in this order and destroyed in reverse, so the game goes before the state that
// holds its table. Keep state ahead of game.
class Binding : public ::testing::Test {
protected:
  support::LogCapture quiet;
  lua::LuaState state;
  Game game{&state};
};

// Every push moves the object's table one slot further from the top, which is why its index goes
// from -1 to -4 through the test.
TEST_F(Binding, TableHoldsOwnerGlobalsAndItself) {
  lua_State* L = state.lua();
  lua::LuaStackRestore restore(L);
  state.pushTable(&game);
  lua_rawgeti(L, -1, 0);
  // The cast matters: slot 0 holds the address of the LuaObject part, and the plain address of the
  // game, whose first base is Counter, would not compare equal.
  EXPECT_EQ(lua_touserdata(L, -1), static_cast<lua::LuaObject*>(&game));
  lua_getfield(L, -2, "this");
  EXPECT_TRUE(lua_rawequal(L, -1, -3));
  lua_getfield(L, -3, "_G");
  EXPECT_TRUE(lua_rawequal(L, -1, LUA_GLOBALSINDEX));
  EXPECT_FALSE(lua_getmetatable(L, -4));
  // Without a state there is no table to refer to, and ref() gives -1.
  lua::LuaObject none(nullptr);
  EXPECT_EQ(none.ref(), -1);
}

// Arguments beyond the parameters are dropped, as 'extra' is. Missing results are nil: getAngle
// returns one value, so more is not a number, and select('#', requestExit()) counts 0 results for
// a void method.
TEST_F(Binding, AdaptersPassArgumentsAndResults) {
  run(game,
      "requestExit()\n"
      "setBGColor(1, 2, 3, 'extra')\n"
      "setPhysicsEnabled(true)\n"
      "enabled = isPhysicsEnabled()\n"
      "angle, more = getAngle('box')\n"
      "text = getString('menu', 'play')\n"
      "count = _G.select('#', requestExit())\n"
      "a, b = sum(2, 3)\n");
  // One call stands alone and the other is inside select's argument list.
  EXPECT_EQ(game.calls, 2);
  EXPECT_EQ(game.log, "321.000000");
  EXPECT_TRUE(game.getBoolean("enabled"));
  EXPECT_EQ(game.getNumber("angle"), 0.5f);
  EXPECT_FALSE(game.isNumber("more"));
  EXPECT_EQ(text(game.getString("text")), "menu.play");
  EXPECT_EQ(game.getNumber("count"), 0.0f);
  EXPECT_EQ(game.getNumber("a"), 5.0f);
  EXPECT_EQ(text(game.getString("b")), "second");

  run(game, "createBox('b1', 'wood', 1, 2, 3, 4, 5, 6, 7, true, false, 8)");
  EXPECT_EQ(game.log, "b1wood36.000000Fb");
  run(game, "drawLine2D(1, 2, 3, 4, 5, 6, 7, 8, 9)");
  EXPECT_EQ(game.log, "45.000000");
}

// Strings that look like numbers are not converted, and the first wrong argument decides the
// message: setBGColor('1', {}, nil) has three and reports r. An argument left out is INVALID,
// while a nil that was passed is NIL.
TEST_F(Binding, ArgumentsAreCheckedInOrderWithoutConversion) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      // Named parameters, and (setPhysicsEnabled, getAngle) none given.
      {"setBGColor(1, 2)",
       "NUMBER at stack position 3 but found INVALID, argument b of setBGColor"},
      {"setBGColor('1', {}, nil)",
       "NUMBER at stack position 1 but found STRING, argument r of setBGColor"},
      {"setBGColor(1, {}, nil)",
       "NUMBER at stack position 2 but found TABLE, argument g of setBGColor"},
      {"setPhysicsEnabled(nil)",
       "BOOLEAN at stack position 1 but found NIL, argument 1 of setPhysicsEnabled"},
      {"setPhysicsEnabled(1)",
       "BOOLEAN at stack position 1 but found NUMBER, argument 1 of setPhysicsEnabled"},
      {"print(5)", "STRING at stack position 1 but found NUMBER, argument text of print"},
      {"getAngle(print)", "STRING at stack position 1 but found FUNCTION, argument 1 of getAngle"},
      {"createBox('b', 's', 1, 2, 3, 4, 5, 6, 7, true, 1, 8)",
       "BOOLEAN at stack position 11 but found NUMBER, argument bullet of createBox"},
      {"createBox('b', 's', 1, 2, 3, 4, 5, 6, 7, true, true)",
       "NUMBER at stack position 12 but found INVALID, argument r of createBox"},
      {"sum(1, '2')", "NUMBER at stack position 2 but found STRING, argument b of sum"},
      // Through a kept reference and a pcall the function is still the one called.
      {"local f = createBox f('b', 2)",
       "STRING at stack position 2 but found NUMBER, argument sprite of createBox"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(luaError([&] { run(game, c.call); }),
              std::string("[string \"test.lua\"]:1: Excepted type ") + c.message +
                  "\nCall stack:\ntest.lua(1)\n(end)\n")
        << c.call;
  // The checks finish before the method is entered: even createBox with only its twelfth argument
  // missing has written nothing to log.
  EXPECT_EQ(game.log, "");
}

// A list of names that does not match the parameters is a registration's
// fault, refused there rather than misnaming an argument later.
TEST_F(Binding, ParameterNamesOfAnotherCountAreRefused) {
  // Empty names count too: ",,," has three commas and so makes four names.
  const struct {
    const char* names;
    const char* message;
  } cases[] = {
      {"r, g", "setBGColor: 2 parameter names for 3 parameters"},
      {"r, g, b, a", "setBGColor: 4 parameter names for 3 parameters"},
      {",,,", "setBGColor: 4 parameter names for 3 parameters"},
  };
  for (const auto& c : cases) {
    try {
      game.registerMethod("setBGColor", &game, &Game::setBGColor, c.names);
      // Reached only if the registration was accepted, which fails the test without stopping the
      // other cases.
      ADD_FAILURE() << c.names;
    } catch (const lang::Throwable& e) {
      EXPECT_EQ(text(e.getMessage().format()), c.message) << c.names;
    }
  }
  // The registered function stays the one registered before.
  EXPECT_EQ(luaError([&] { run(game, "setBGColor(1)"); }),
            "[string \"test.lua\"]:1: Excepted type NUMBER at stack position 2 but found INVALID, "
            "argument g of setBGColor\nCall stack:\ntest.lua(1)\n(end)\n");
}

// A script's globals are the fields of the game's table, so update can be called from C++ by name.
// Lua's own globals are reached only through _G: plain math is nil here, while _G.math.floor(2.5)
// gives 2.
TEST_F(Binding, ScriptFunctionsBecomeFieldsOfTheTable) {
  run(game,
      "function update(dt, dt2) print('update ' .. dt .. ' ' .. dt2) end\n"
      "directMath = math\n"
      "viaGlobals = _G.math.floor(2.5)\n"
      "self = this\n");
  // 0.5 and 0.25 are exact in binary, so Lua writes them back with the same digits.
  game.call("update", 0.5f, 0.25f);
  EXPECT_EQ(game.log, "update 0.5 0.25");
  EXPECT_FALSE(game.isTable("directMath"));
  EXPECT_EQ(game.getNumber("viaGlobals"), 2.0f);
  EXPECT_TRUE(game.isTable("self"));
}

// Both methods take one argument but of different types, so print(true) would fail its check if
// the earlier function were still in place; the empty log confirms that it did not run.
TEST_F(Binding, ALaterRegistrationReplacesTheEarlier) {
  game.registerMethod("print", &game, &Game::setPhysicsEnabled);
  run(game, "print(true)");
  EXPECT_TRUE(game.physics);
  EXPECT_EQ(game.log, "");
}

// Closures that scripts keep past their object's life raise the object's
// message instead of reaching it; the object's table and other objects live on.
TEST(BindingGuard, DestroyedObjectsCutTheirClosuresOff) {
  support::LogCapture quiet;
  lua::LuaState state;
  // A null message selects the default text; otherwise the object's own message is raised.
  struct Case {
    const char* message;
    const char* expected;
  } cases[] = {{nullptr, "Trying to use an object that has been destroyed"},
               {"The game is gone", "The game is gone"}};
  for (const Case& c : cases) {
    // Has one typed and one raw method, since both kinds of closure must be cut off.
    struct Owned : lua::LuaObject {
      Owned(lua::LuaState* state, const char* message) : lua::LuaObject(state, message) {
        registerMethod("set", this, &Owned::set);
        registerRawMethod<&Owned::raw>("raw", this);
      }
      void set(float v) { value = v; }
      int raw(lua::LuaState*) { return 0; }
      float value = 0;
    };
    // Declared outside the inner block so that it outlives owned: its table keeps the closures
    // after their object is gone.
    Game keeper(&state);
    {
      Owned owned(&state, c.message);
      lua::LuaTable globals = state.globals();
      globals.setTable("owned", &owned);
      // The closures still work while the object lives, so the later failures come from its
      // destruction and not from the copying.
      run(keeper, "keepSet = _G.owned.set keepRaw = _G.owned.raw keepSet(2)");
      EXPECT_EQ(owned.value, 2.0f);
    }
    // pcall turns each raised error into false and a message. The global owned still refers to the
    // table, so its field this can be read after the object's end.
    run(keeper,
        "ok1, m1 = _G.pcall(keepSet, 1) ok2, m2 = _G.pcall(keepRaw) ok3, m3 = _G.pcall(keepSet, 'bad')\n"
        "left = _G.owned.this ~= nil");
    for (const char* ok : {"ok1", "ok2", "ok3"})
      EXPECT_FALSE(keeper.getBoolean(ok)) << ok;
    // The guard comes before the argument checks.
    for (const char* m : {"m1", "m2", "m3"})
      EXPECT_EQ(text(keeper.getString(m)).rfind(c.expected, 0), 0u) << text(keeper.getString(m));
    EXPECT_TRUE(keeper.getBoolean("left"));
    run(keeper, "requestExit()");
    EXPECT_EQ(keeper.calls, 1);
  }
}

// Cutting off by name: every closure registered under the name (also an
// earlier one that a script kept) raises the given message, before its
// arguments are checked; the object's other functions go on working.
TEST_F(Binding, CutOffClosuresRaiseTheirMessage) {
  // Keeps the closure that takes a string before the name gets a second one that takes a boolean;
  // the cut-off has to reach both.
  run(game, "keptPrint = print");
  game.registerMethod("print", &game, &Game::setPhysicsEnabled);
  game.cutOff("print", "print is gone");
  // A name that was never registered is accepted without an error and has no effect on the calls
  // below.
  game.cutOff("notRegistered", "nothing");
  // The first and third calls pass the right type and the second a wrong one; all three must give
  // the same message, so the guard does not depend on the arguments.
  run(game, "ok1, m1 = _G.pcall(print, true) ok2, m2 = _G.pcall(keptPrint, 5)\n"
            "ok3, m3 = _G.pcall(keptPrint, 'text')");
  for (const char* ok : {"ok1", "ok2", "ok3"})
    EXPECT_FALSE(game.getBoolean(ok)) << ok;
  // rfind with position 0 matches only at the start, so this asks whether the message begins with
  // the text and leaves open what follows it.
  for (const char* m : {"m1", "m2", "m3"})
    EXPECT_EQ(text(game.getString(m)).rfind("print is gone", 0), 0u) << text(game.getString(m));
  // print(true) would have set physics and keptPrint('text') would have filled log, had either
  // closure still reached the game.
  EXPECT_FALSE(game.physics);
  EXPECT_EQ(game.log, "");
  run(game, "requestExit() setPhysicsEnabled(true)");
  EXPECT_EQ(game.calls, 1);
  EXPECT_TRUE(game.physics);
}

} // namespace
