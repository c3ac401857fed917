// Script errors in the engine's interpreter: their texts, how they reach the
// engine and scripts, and that the interpreter stays usable after them.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "io/IOException.h"
#include "lauxlib.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"

using scripttest::luaError;
using scripttest::run;

namespace {

// A host with one member of each kind the error cases need.
class Host : public lua::LuaObject {
public:
  // The optional last text names the parameters for error messages: a bad first argument is
  // "argument r of setColor" here, but "argument 1 of print" where no names are given.
  explicit Host(lua::LuaState* state) : lua::LuaObject(state) {
    registerMethod("setColor", this, &Host::setColor, "r, g, b");
    registerMethod("setEnabled", this, &Host::setEnabled);
    registerMethod("print", this, &Host::print);
    registerMethod("failIO", this, &Host::failIO);
    registerMethod("failStd", this, &Host::failStd);
    registerMethod("callStack", this, &Host::callStack);
    registerMethod("runNested", this, &Host::runNested);
    registerMethod("getAngle", this, &Host::getAngle);
  }

  void setColor(float r, float g, float b) { sum = r + g + b; }
  void setEnabled(bool on) { enabled = on; }
  void print(lang::String s) { printed = s.c_str(); }
  void failIO() { throw io::IOException(lang::Format("disk {0} failed", 7)); }
  // This type is thrown to show that exceptions from outside the engine's own hierarchy also pass
  // through the interpreter.
  void failStd() { throw std::runtime_error("standard failure"); }
  lang::String callStack() {
    char text[1000] = {0};
    lua::LuaState::getCallStack(text, sizeof text, state()->lua());
    return text;
  }
  // Gives a chain of engine, script, engine and script again. The separate chunk name lets
  // expected texts tell the inner script from the outer one.
  void runNested(lang::String source) { scripttest::run(*this, source.c_str(), "nested.lua"); }
  // 1.5 has an exact float value, so a test can compare it for equality after its trip through
  // Lua.
  float getAngle(lang::String) { return 1.5f; }

  float sum = 0;
  bool enabled = false;
  std::string printed;
};

// Scripts run with the host's table as their global environment: they call its methods by bare
// name, reach the standard library through _G, and leave results the tests read with
// host.getString and the like.
class ScriptError : public ::testing::Test {
protected:
  // Stores the helper in the host's table, so scripts can have a native function call another
  // function. The table is at -2 once the function is pushed, and the final pop leaves the stack
  // empty, as the tests' lua_gettop checks require.
  void SetUp() override {
    state.pushTable(&host);
    lua_pushcfunction(state.lua(), scripttest::callback);
    lua_setfield(state.lua(), -2, "callback");
    lua_pop(state.lua(), 1);
  }

  // The engine's call of a script function by name; its error text.
  std::string callError(const char* name) {
    return luaError([&] { host.call(name); });
  }

  support::LogCapture quiet;
  lua::LuaState state;
  // Declared after state because its constructor takes that state; it is also destroyed first.
  Host host{&state};
};

const char kStack1[] = "\nCall stack:\ntest.lua(1)\n(end)\n";
// Where a native function called from line 1 raised its error.
const std::string kLine1 = "[string \"test.lua\"]:1: ";

// Arguments are not converted: setColor refuses '1' and print refuses 5. A missing argument is
// INVALID, an explicit nil is NIL. Texts given to error() are not treated as format patterns, so
// {0} survives. The 3000-byte message is cut to 1999 bytes, which leaves no room for a call stack.
TEST_F(ScriptError, MessagesOfEveryKind) {
  struct Case {
    const char* script;
    std::string message;
  } cases[] = {
      {"x = = 1", "Error while compiling Lua: [string \"test.lua\"]:1: unexpected symbol near '='"},
      {"setColor('1', 2, 3)", kLine1 +
                                  std::string("Excepted type NUMBER at stack position 1 but found "
                                              "STRING, argument r of setColor") +
                                  kStack1},
      {"print(5)",
       kLine1 +
           std::string(
               "Excepted type STRING at stack position 1 but found NUMBER, argument 1 of print") +
           kStack1},
      {"setColor(1, 2)", kLine1 +
                             std::string("Excepted type NUMBER at stack position 3 but found "
                                         "INVALID, argument b of setColor") +
                             kStack1},
      {"setColor(1, 2, nil)",
       kLine1 +
           std::string(
               "Excepted type NUMBER at stack position 3 but found NIL, argument b of setColor") +
           kStack1},
      {"setEnabled(nil)", kLine1 +
                              std::string("Excepted type BOOLEAN at stack position 1 but found "
                                          "NIL, argument 1 of setEnabled") +
                              kStack1},
      {"setEnabled(1)", kLine1 +
                            std::string("Excepted type BOOLEAN at stack position 1 but found "
                                        "NUMBER, argument 1 of setEnabled") +
                            kStack1},
      {"local function f()\n  _G.error('boom')\nend\nf()",
       "boom\nCall stack:\ntest.lua(2)\ntest.lua(4)\n(end)\n"},
      {"_G.error('{0} and \\\\ stay')", std::string("{0} and \\ stay") + kStack1},
      {"_G.error(42)", std::string("42") + kStack1},
      {"_G.error('first', 'last')", std::string("first") + kStack1},
      {"_G.error({})", std::string("(error object of type TABLE)") + kStack1},
      {"_G.error(nil)", std::string("(error object of type NIL)") + kStack1},
      {"_G.error(true)", std::string("(error object of type BOOLEAN)") + kStack1},
      {"_G.error()", std::string("(error object of type INVALID)") + kStack1},
      {"nosuch()", "[string \"test.lua\"]:1: attempt to call global 'nosuch' (a nil value) (call "
                   "stack not available)"},
      {"local t = nil; t.x = 1", "[string \"test.lua\"]:1: attempt to index local 't' (a nil "
                                 "value) (call stack not available)"},
      {"_G.error(_G.string.rep('x', 3000))", std::string(1999, 'x')},
      {"failIO()", kLine1 + "disk 7 failed"},
      {"failStd()", "standard failure"},
  };
  for (const Case& c : cases) {
    std::string message;
    // Engine exceptions and standard ones are caught separately because their texts are read
    // differently. The placeholder text stays if nothing is thrown and then fails the comparison.
    try {
      run(host, c.script);
      message = "(no exception)";
    } catch (const lang::Throwable& e) {
      message = e.getMessageText().c_str();
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.script;
    // A failed run must give back every stack slot it used; otherwise leftovers would pile up from
    // case to case.
    EXPECT_EQ(lua_gettop(state.lua()), 0) << c.script;
  }
  EXPECT_EQ(callError("missing"), "missing is not a function: it is nil");
}

// Callers in the engine catch by class, so an exception crossing the interpreter has to arrive as
// what was thrown, while errors born in Lua or in argument checks arrive as LuaException.
TEST_F(ScriptError, EngineExceptionsKeepTheirType) {
  EXPECT_THROW(run(host, "failIO()"), io::IOException);
  EXPECT_THROW(run(host, "failStd()"), std::runtime_error);
  EXPECT_THROW(run(host, "error('x')"), lua::LuaException);
  EXPECT_THROW(run(host, "print(1)"), lua::LuaException);
  // Through a nested engine call into a script and back out.
  EXPECT_THROW(run(host, "runNested('failIO()')"), io::IOException);
  // The trace runs from the innermost frame outwards: the nested chunk, the native runNested as
  // =[C](-1), then the outer chunk.
  EXPECT_EQ(luaError([&] { run(host, "runNested('_G.error(\"inner\")')"); }),
            "inner\nCall stack:\nnested.lua(1)\n=[C](-1)\ntest.lua(1)\n(end)\n");
}

// error(message, level) as Lua's manual teaches it: the message is the first
// argument, whatever the level, and no position is put before it (stock
// Lua 5.1 puts "file:line: " before it for levels 1 and 2).
TEST_F(ScriptError, ErrorTakesTheFirstArgumentAndIgnoresTheLevel) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"'x', 1", "x"}, {"'x', 0", "x"}, {"'x', 2", "x"}, {"'x', 'level'", "x"}, {"7, 1", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // A std::string is needed for the concatenations below; two character pointers can't be added.
    const std::string args = c.args;
    EXPECT_EQ(luaError([&] { run(host, "_G.error(" + args + ")"); }), c.message + std::string(kStack1));
    run(host, "ok, e = _G.pcall(function() _G.error(" + args + ") end)");
    EXPECT_FALSE(host.getBoolean("ok"));
    // rfind with position 0 tests for a prefix. Only the start is compared, because the frames
    // after it include the pcall and the inner function.
    EXPECT_EQ(scripttest::text(host.getString("e")).rfind(c.message + std::string("\nCall stack:\n"), 0), 0u)
        << scripttest::text(host.getString("e"));
  }
}

// An engine exception from a native function names the script line that
// called it (where()) in its text for the box and the log, the innermost
// one when it passes through nested calls, also when a native called it or
// it ran in a coroutine, and keeps its class; a script's pcall gets the
// message alone.
TEST_F(ScriptError, EngineErrorsNameTheCallingLine) {
  const struct {
    const char* script;
    std::string text;
  } cases[] = {
      {"\ncallback(failIO)", "[string \"test.lua\"]:2: disk 7 failed"},
      {"\ncallback(callback, failIO)", "[string \"test.lua\"]:2: disk 7 failed"},
      {"\n_G.pcall(callback, failIO)\ncallback(_G.pcall, failIO)\ncallback(failIO)",
       "[string \"test.lua\"]:4: disk 7 failed"},
      {"local f = _G.coroutine.wrap(function()\n  failIO()\nend)\nf()", "[string \"test.lua\"]:2: disk 7 failed"},
      {"_G.coroutine.wrap(function()\n  _G.coroutine.wrap(function()\n    failIO()\n  end)()\nend)()",
       "[string \"test.lua\"]:3: disk 7 failed"},
      {"_G.coroutine.wrap(function()\n  callback(failIO)\nend)()", "[string \"test.lua\"]:2: disk 7 failed"},
      {"callback(_G.coroutine.wrap(function()\n  failIO()\nend))", "[string \"test.lua\"]:2: disk 7 failed"},
      {"_G.coroutine.wrap(function()\n  runNested('x = 1\\nfailIO()')\nend)()",
       "[string \"nested.lua\"]:2: disk 7 failed"},
      {"x = 1\nfailIO()", "[string \"test.lua\"]:2: disk 7 failed"},
      {"local function f()\n  failIO()\nend\nf()", "[string \"test.lua\"]:2: disk 7 failed"},
      {"\nrunNested('x = 1 failIO()')", "[string \"nested.lua\"]:1: disk 7 failed"},
      {"local ok = _G.pcall(failIO)\nfailIO()", "[string \"test.lua\"]:2: disk 7 failed"},
      // Lua's own errors and the text of error() are as they were.
      {"\nnosuch()",
       "[string \"test.lua\"]:2: attempt to call global 'nosuch' (a nil value) (call stack not available)"},
      {"\n_G.error('e')", "e\nCall stack:\ntest.lua(2)\n(end)\n"},
      {"\nrunNested('x = 1 _G.error(\"e\")')",
       "e\nCall stack:\nnested.lua(1)\n=[C](-1)\ntest.lua(2)\n(end)\n"},
      {"\nrunNested('x = 1 nosuch()')",
       "[string \"nested.lua\"]:1: attempt to call global 'nosuch' (a nil value) (call stack not available)"},
      // Through coroutine.wrap: the interpreter's error gets the place of the
      // call in front, as the base library's wrap has it; error()'s text
      // passes as it is.
      {"_G.coroutine.wrap(function()\n  nosuch()\nend)()",
       "[string \"test.lua\"]:3: [string \"test.lua\"]:2: attempt to call global 'nosuch' (a nil value) "
       "(call stack not available)"},
      {"_G.coroutine.wrap(function()\n  _G.error('e')\nend)()", "e\nCall stack:\ntest.lua(2)\n(end)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      run(host, c.script);
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const lang::Throwable& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()), c.text);
    }
  }
  // The place is added to the text without replacing the exception by another class, also across
  // native callbacks and coroutines.
  for (const char* script : {"\nfailIO()", "\ncallback(failIO)", "_G.coroutine.wrap(function() failIO() end)()",
                             "callback(_G.coroutine.wrap(function() callback(failIO) end))"}) {
    SCOPED_TRACE(script);
    EXPECT_THROW(run(host, script), io::IOException);
  }
  // Five ways to catch the same error inside a script: directly, through a nested engine call, by
  // resume, through wrap, and with a native function between pcall and failIO.
  run(host,
      "ok1, e1 = _G.pcall(function()\n  failIO()\nend)\n"
      "ok2, e2 = _G.pcall(function()\n  runNested('failIO()')\nend)\n"
      "ok3, e3 = _G.coroutine.resume(_G.coroutine.create(function()\n  failIO()\nend))\n"
      "ok4, e4 = _G.pcall(_G.coroutine.wrap(function()\n  failIO()\nend))\n"
      "ok5, e5 = _G.pcall(callback, failIO)\n");
  for (const char* e : {"e1", "e2", "e3", "e4", "e5"})
    EXPECT_EQ(scripttest::text(host.getString(e)), "disk 7 failed") << e;
}

TEST_F(ScriptError, PcallInAScriptCatchesEveryKind) {
  run(host,
      "results = {}\n"
      "local function catch(f, ...) local ok, e = _G.pcall(f, ...) results[#results + 1] = "
      "_G.tostring(ok) .. ':' .. _G.tostring(e) end\n"
      "catch(setColor, 1)\n"
      "catch(failIO)\n"
      "catch(_G.error, 'boom')\n"
      "catch(nosuch)\n"
      "catch(runNested, 'failIO()')\n");
  lua::LuaTable results = host.getTable("results");
  // The first argument, 1, is valid, so the check stops at position 2, named g. The =[C](-1) frame
  // is pcall.
  EXPECT_EQ(scripttest::text(results.getString(1)),
            "false:Excepted type NUMBER at stack position 2 but found INVALID, argument g of "
            "setColor\nCall stack:\n=[C](-1)\n"
            "test.lua(2)\ntest.lua(3)\n(end)\n");
  EXPECT_EQ(scripttest::text(results.getString(2)), "false:disk 7 failed");
  EXPECT_EQ(scripttest::text(results.getString(3)), "false:boom\nCall stack:\n=[C](-1)\ntest.lua(2)\ntest.lua(5)\n(end)\n");
  // pcall receives just the nil value, so the message can't name the variable as a direct call of
  // nosuch() does.
  EXPECT_EQ(scripttest::text(results.getString(4)), "false:attempt to call a nil value");
  EXPECT_EQ(scripttest::text(results.getString(5)), "false:disk 7 failed");
  // A caught error leaves nothing behind for the engine's next call.
  EXPECT_EQ(luaError([&] { run(host, "x = 1"); }), "(no exception)");
}

// Each kind of failure is repeated 10000 times in one state, so a stack slot or nested-call level
// lost per error would add up until Lua's limits were hit.
TEST_F(ScriptError, InterpreterStaysUsableAfterManyErrors) {
  run(host,
      "function typeError() setColor('a', 1, 1) end\n"
      "function engineError() failIO() end\n"
      "function scriptError() _G.error('again') end\n"
      "function nilCall() nosuch() end\n"
      "function nested() runNested('_G.error(1)') end\n"
      "function caught() for i = 1, 10000 do _G.pcall(setColor) end end\n"
      "function normal() return callStack() end\n");
  // "missing" is not defined by the script above, so that call fails before any script code runs.
  const char* kinds[] = {"typeError", "engineError", "scriptError", "nilCall", "nested", "missing"};
  for (const char* kind : kinds)
    for (int i = 0; i < 10000; ++i)
      try {
        host.call(kind);
        FAIL() << kind << " did not fail";
      } catch (const lang::Throwable&) {
      }
  // Here the 10000 errors are caught inside a single engine call, so nothing can be cleaned up by
  // returning to the engine in between.
  host.call("caught");
  EXPECT_EQ(lua_gettop(state.lua()), 0);

  // The result stays on the stack while it is compared, and the guard removes it at the end of the
  // scope.
  lua::LuaStackRestore restore(state.lua());
  host.pushValue("normal");
  state.call(0, 1);
  // normal is the seventh line of the script, and its frame is the only one expected after so many
  // failures.
  EXPECT_STREQ(state.toString(-1), "\nCall stack:\ntest.lua(7)\n(end)\n");
}

// A coroutine has its own lua_State, so native methods called in it must still find the engine's
// state and raise errors on the right stack.
TEST_F(ScriptError, CoroutinesFindTheirState) {
  // The first resume runs up to the yield and returns true and 1.5. The second continues into
  // setColor(1), which fails for want of g and makes resume return false and the message.
  run(host,
      "local co = _G.coroutine.create(function(a) local x = getAngle(a) _G.coroutine.yield(x) "
      "setColor(1) end)\n"
      "ok1, angle = _G.coroutine.resume(co, 'box')\n"
      "ok2, message = _G.coroutine.resume(co)\n");
  EXPECT_TRUE(host.getBoolean("ok1"));
  EXPECT_EQ(host.getNumber("angle"), 1.5f);
  EXPECT_FALSE(host.getBoolean("ok2"));
  EXPECT_EQ(
      scripttest::text(host.getString("message")),
      std::string(
          "Excepted type NUMBER at stack position 2 but found INVALID, argument g of setColor") +
          kStack1);
  EXPECT_EQ(lua_gettop(state.lua()), 0);
}

TEST_F(ScriptError, LongSourceNamesAreCut) {
  // Longer than both limits tested here, so the name alone fills the line buffer and "(1)" and the
  // newline are lost, which puts "(end)" right after it.
  std::string name(3000, 'n');
  // The line buffer keeps 511 bytes of the "source(line)" line.
  EXPECT_EQ(luaError([&] { run(host, "_G.error('e')", name); }),
            "e\nCall stack:\n" + std::string(511, 'n') + "(end)\n");
  // The whole text stays within 1999 bytes.
  EXPECT_EQ(luaError([&] { run(host, "_G.error(_G.string.rep('m', 1980))", name); }),
            std::string(1980, 'm') + "\nCall stack:\n" + std::string(6, 'n'));
}

// The size passed is that of the whole buffer, including the text already in it and the final
// zero, so 8 bytes hold at most 7 characters.
TEST(AppendText, CutsAtTheBufferAndReportsWhetherAllFitted) {
  char buffer[8] = "ab";
  EXPECT_TRUE(lua::appendText("cd", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcd");
  // Four characters are present and three more fit, so "efg" is added, "hij" is dropped, and the
  // result is false although part was written.
  EXPECT_FALSE(lua::appendText("efghij", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_FALSE(lua::appendText("x", buffer, sizeof buffer));
  // Nothing is lost when nothing is added, so an empty text reports success even on a full buffer.
  EXPECT_TRUE(lua::appendText("", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcdefg");
}

} // namespace
