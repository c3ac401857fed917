#include "lua/LuaState.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lauxlib.h"
#include "lua/InterruptedException.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/Profiler.h"
#include "platform/StopSignals.h"
#include "DataLoad.h"
#include "LuaInternals.h"
#include "RunningScript.h"
#include "ThreadHooks.h"
#include "lualib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lua {

namespace {


// The found type of a value, -1 for an index that names no stack position.
int typeAt(lua_State* L, int index) {
  if (index < 0 && index > LUA_REGISTRYINDEX && -index > lua_gettop(L))
    return LUA_TNONE;
  if (index == 0)
    return LUA_TNONE;
  return lua_type(L, index);
}

} // namespace

LuaState::LuaState(std::size_t heapBound)
    : heap_(heapBound), main_(lua_newstate(&ScriptHeap::allocate, &heap_)), L_(main_),
      resumed_(new ResumedThreads) {
  if (!main_)
    throw LuaException(lang::Format("Failed to initialized Lua interpreter"));
  platform::setStopListener(&RunningScript::interrupt);
  try {
    lua_atpanic(L_, panic);
    openLibrary(luaopen_base, "");
    openLibrary(luaopen_package, LUA_LOADLIBNAME);
    openLibrary(luaopen_table, LUA_TABLIBNAME);
    openLibrary(luaopen_io, LUA_IOLIBNAME);
    openLibrary(luaopen_os, LUA_OSLIBNAME);
    openLibrary(luaopen_string, LUA_STRLIBNAME);
    openLibrary(luaopen_math, LUA_MATHLIBNAME);
    openLibrary(openProfiler, PROFILER_LIBRARY);
    RunningScript::trackCoroutines(L_, *resumed_);

    LuaStackRestore restore(L_);
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, errorFunction, 1);
    lua_setfield(L_, LUA_GLOBALSINDEX, "error");

    lua_pushlightuserdata(L_, L_);
    lua_pushlightuserdata(L_, this);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    registerMainThread();
    globals_ = toTable(LUA_GLOBALSINDEX);
  } catch (...) {
    globals_ = LuaTable();
    lua_close(main_);
    throw;
  }
}

LuaState::~LuaState() {
  globals_ = LuaTable();
  lua_close(main_);
}

void LuaState::openLibrary(lua_CFunction open, const char* name) {
  LuaStackRestore restore(L_);
  lua_pushcfunction(L_, open);
  lua_pushstring(L_, name);
  call(1, 0);
}

bool LuaState::toBoolean(int index) {
  checkType(index, LUA_TBOOLEAN);
  return lua_toboolean(L_, index) != 0;
}

// An argument of the running call is read in place; other indices, and
// every failed check, take the general path out of line.

float LuaState::toNumber(int index) {
  float value;
  if (numberArgument(L_, index, &value))
    return value;
  return checkedNumber(index);
}

float LuaState::checkedNumber(int index) {
  checkType(index, LUA_TNUMBER);
  return lua_tonumber(L_, index);
}

const char* LuaState::toString(int index) {
  size_t length;
  return toString(index, &length);
}

const char* LuaState::toString(int index, size_t* length) {
  if (const char* text = stringArgument(L_, index, length))
    return text;
  return checkedString(index, length);
}

const char* LuaState::checkedString(int index, size_t* length) {
  checkType(index, LUA_TSTRING);
  return lua_tolstring(L_, index, length);
}

void LuaState::toString(int index, lang::String& out) {
  const char* text = toString(index);
  // Up to the first zero byte, like the terminated text.
  out.assign(text, static_cast<int>(std::strlen(text)));
}

LuaTable LuaState::toTable(int index) {
  checkType(index, LUA_TTABLE);
  lua_pushvalue(L_, index);
  return LuaTable(this, luaL_ref(L_, LUA_REGISTRYINDEX));
}

void LuaState::pushNewTable() { lua_newtable(L_); }

void LuaState::pushTable(const LuaTable* table) {
  if (table && table->state() && table->ref() >= 0)
    lua_rawgeti(L_, LUA_REGISTRYINDEX, table->ref());
  else
    lua_pushnil(L_);
}

void LuaState::checkType(int index, int expected) {
  // A positive index past the top reads as LUA_TNONE, as typeAt has it.
  if (index > 0 && lua_type(L_, index) == expected)
    return;
  refuseType(index, expected);
}

void LuaState::refuseType(int index, int expected) {
  int found = typeAt(L_, index);
  if (found == expected)
    return;
  char stack[1000];
  std::memset(stack, 0, sizeof stack);
  getCallStack(stack, sizeof stack, L_);
  // An argument of a registered function names the function and the
  // parameter before the call stack.
  throw LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                  getTypeName(expected), index, getTypeName(found),
                                  LuaObject::argumentOf(L_, this, index) + stack));
}

const char* LuaState::getTypeName(int type) {
  static const char* const kNames[] = {"NIL",   "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING",
                                       "TABLE", "FUNCTION", "USERDATA",     "THREAD"};
  return type >= 0 && type < 9 ? kNames[type] : "INVALID";
}

// Runs body, a part of a marked call (RunningScript): once a stop was
// taken in it, whatever ends it (the error "interrupted", that of a native
// it unwound, or nothing) ends it as a stop, a lua::InterruptedException.
template <class Body>
void LuaState::endAsStop(Body body) {
  try {
    body();
  } catch (const InterruptedException&) {
    throw;
  } catch (const lang::Throwable& e) {
    if (!RunningScript::interrupted())
      throw;
    throwStop(e.getMessage());
  }
  if (RunningScript::interrupted())
    throwStop(lang::Format("interrupted"));
}

// A per-user load in the state: a stop taken ends it, the chunk runs in
// the environment given, as call() runs it.
class LuaState::DataHost : public DataLoadHost {
public:
  DataHost(LuaState& state, const LuaTable* environment)
      : state_(state), environment_(environment) {}
  bool stops() const override { return true; }
  void prepare(lua_State*) override { state_.setEnvironment(environment_); }
  void call(lua_State*) override { state_.protectedCall(0, 0); }

private:
  LuaState& state_;
  const LuaTable* environment_;
};

void LuaState::setEnvironment(const LuaTable* environment) {
  if (!environment)
    return;
  pushTable(environment);
  checkType(-2, LUA_TFUNCTION);
  checkType(-1, LUA_TTABLE);
  lua_setfenv(L_, -2);
}

void LuaState::compile(const LuaTable* environment, io::InputStream& in, int count,
                       const lang::String& name, ChunkPolicy policy) {
  LuaStackRestore restore(L_);
  // As protectedCall, before the chunk's first block is taken.
  collectAfterRefusal(L_);
  // A running script from its first byte read to its last instruction run:
  // a stop while it is read or checked ends it too, as one while it runs.
  RunningScript running(L_);
  endAsStop([&] {
    try {
      if (policy == DATA) {
        DataHost host(*this, environment);
        if (!loadData(L_, in, count, name, host))
          throwStop(lang::Format("{0}: interrupted", name));
        return;
      }
      // Source only unless precompiled chunks are accepted; no bound; a stop
      // ends the reading.
      ChunkReader reader(in, count,
                         (policy != ACCEPT_PRECOMPILED ? ChunkReader::SOURCE_ONLY : 0) |
                             ChunkReader::STOPS);
      if (!reader.load(L_, name))
        throwStop(lang::Format("{0}: interrupted", name));
      setEnvironment(environment);
      protectedCall(0, 0);
    } catch (...) {
      // A compile that ran out of memory leaves its garbage: collected
      // before anything else runs (a run's error was collected on its way).
      collectAfterRefusal(L_);
      throw;
    }
  });
}

unsigned long long LuaState::chainSteps() { return luai_chainsteps; }

unsigned long long LuaState::dataStepBound(unsigned long long bytes) {
  return DATA_STEPS_PER_BYTE * bytes + DATA_STEPS_BASE;
}

void LuaState::call(int nargs, int nresults) {
  RunningScript running(L_);
  endAsStop([&] { protectedCall(nargs, nresults); });
}

void LuaState::throwStop(const lang::Format& message) {
  // Placed where the script ran: a native that passes it on (a nested call)
  // does not place it again.
  scriptError_ = std::make_exception_ptr(InterruptedException(message));
  std::rethrow_exception(scriptError_);
}

void LuaState::protectedCall(int nargs, int nresults) {
  lua_State* L = L_;
  // The garbage of a refusal that no collection followed (the engine's own
  // call that panicked) goes before the script runs.
  collectAfterRefusal(L);
  int status = lua_pcall(L, nargs, nresults, 0);
  if (status != 0) {
    // Before anything else runs, whatever the memory error became on its
    // way out (a coroutine's error, a pcall's raised again, a native's):
    // the refusal tells that memory ran out.
    collectAfterRefusal(L);
    rethrowError(L, status, false);
  }
}

void pushString(lua_State* L, const lang::String& s) { lua_pushstring(L, s.c_str()); }

} // namespace lua
