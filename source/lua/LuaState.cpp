#include "lua/LuaState.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lauxlib.h"
#include "lua/InterruptedException.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/Profiler.h"
#include "platform/StopSignals.h"
#include "DataChunkCheck.h"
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

// The record behind the chunk reader.
struct ChunkReader {
  io::InputStream* in;
  int remaining;
  bool sourceOnly;
  bool first;
  bool refused;
  // Data: the steps along hash collision chains are bounded by the bytes
  // read (see stepsOverBound).
  bool bounded;
  bool hashAlike; // the load took more steps than its bytes allow
  unsigned long long firstStep; // the thread's count when the load began
  long long bytesRead;
  std::exception_ptr error;
  char buffer[2048];
};

// Whether the load took more steps along hash collision chains than the
// bytes read so far allow (LuaState::dataStepBound). Keys of one length
// that differ only in the bytes the tables' hash skips, or numbers of one
// residue, share one chain, and every look-up of one walks the others:
// left alone, such a file takes a time that grows with the square of its
// size.
bool stepsOverBound(const ChunkReader& r) {
  unsigned long long steps = luai_chainsteps - r.firstStep;
  return steps > LuaState::dataStepBound(static_cast<unsigned long long>(r.bytesRead));
}

[[noreturn]] void refuseHashAlike(const lang::String& name) {
  throw LuaException(
      lang::Format("{0}: refused: its strings or keys hash alike", name));
}

// The data load that runs now (main thread only), for the count hook.
ChunkReader* s_boundedRun = nullptr;

// The count hook while a data chunk runs: ends it once it took more steps
// than its bytes allow (compile turns the error into the refusal).
void checkSteps(lua_State* L, lua_Debug*) {
  ChunkReader* r = s_boundedRun;
  if (!r || r->hashAlike || !stepsOverBound(*r))
    return;
  r->hashAlike = true;
  lua_pushliteral(L, "too many steps along hash chains");
  lua_error(L);
}

// Instructions between two checks of a running data chunk: each walks at
// most one chain (no longer than the keys of its table; a resize walks
// none), so that the steps past the bound stay within this many chains.
const int STEP_CHECK_INSTRUCTIONS = 100;

// Checks the steps of the data chunk that runs while it lives.
class BoundedRun {
public:
  BoundedRun(lua_State* L, ChunkReader& reader) : L_(L) {
    s_boundedRun = &reader;
    hooks::setCountHook(L, checkSteps, STEP_CHECK_INSTRUCTIONS);
  }
  ~BoundedRun() {
    hooks::setCountHook(L_, nullptr, 0);
    s_boundedRun = nullptr;
  }

  BoundedRun(const BoundedRun&) = delete;
  BoundedRun& operator=(const BoundedRun&) = delete;

private:
  lua_State* L_;
};

// Reads the next block of the chunk. A stream error is kept and ends the
// chunk, so that compile reports it instead of the parser's view of it.
const char* readChunk(lua_State*, void* data, size_t* size) {
  ChunkReader* r = static_cast<ChunkReader*>(data);
  *size = 0;
  // A stop ends the chunk where it is read (compile ends as a stop).
  if (r->remaining <= 0 || r->error || r->refused || RunningScript::interrupted())
    return nullptr;
  if (r->bounded && stepsOverBound(*r)) {
    r->hashAlike = true;
    return nullptr;
  }
  int n = 0;
  try {
    n = r->in->read(r->buffer, r->remaining < 2048 ? r->remaining : 2048);
  } catch (...) {
    r->error = std::current_exception();
    return nullptr;
  }
  if (n <= 0) {
    r->remaining = 0;
    return nullptr;
  }
  if (r->first && r->sourceOnly && r->buffer[0] == LUA_SIGNATURE[0]) {
    r->refused = true;
    return nullptr;
  }
  r->first = false;
  r->remaining -= n;
  r->bytesRead += n;
  *size = static_cast<size_t>(n);
  return r->buffer;
}

// The found type of a value, -1 for an index that names no stack position.
int typeAt(lua_State* L, int index) {
  if (index < 0 && index > LUA_REGISTRYINDEX && -index > lua_gettop(L))
    return LUA_TNONE;
  if (index == 0)
    return LUA_TNONE;
  return lua_type(L, index);
}

} // namespace

LuaState::LuaState() : main_(lua_newstate(&ScriptHeap::allocate, &heap_)), L_(main_) {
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
    RunningScript::trackCoroutines();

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
  throw LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                  getTypeName(expected), index, getTypeName(found), stack));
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

void LuaState::compile(const LuaTable* environment, io::InputStream& in, int count,
                       const lang::String& name, ChunkPolicy policy) {
  LuaStackRestore restore(L_);
  // Data larger than the writer writes is no file of ours: refused unread.
  if (policy == DATA && count > LuaTable::MAX_SOURCE_BYTES)
    throw LuaException(lang::Format(
        "{0}: refused: {1} bytes, more than the {2} MB that a saved "
        "table takes at most",
        name, std::to_string(count).c_str(), LuaTable::MAX_SOURCE_BYTES >> 20));
  // A running script from its first byte read to its last instruction run:
  // a stop while it is read or checked ends it too, as one while it runs.
  RunningScript running(L_);
  endAsStop([&] {
    ChunkReader reader;
    reader.in = &in;
    reader.remaining = count;
    reader.sourceOnly = policy != ACCEPT_PRECOMPILED;
    reader.first = true;
    reader.refused = false;
    reader.bounded = policy == DATA;
    reader.hashAlike = false;
    reader.firstStep = luai_chainsteps;
    reader.bytesRead = 0;
    int status = lua_load(L_, readChunk, &reader, name.c_str());
    if (status != 0)
      collectAfterRefusal(L_);
    if (RunningScript::interrupted())
      throwStop(lang::Format("{0}: interrupted", name));
    if (reader.error)
      std::rethrow_exception(reader.error);
    // Checked again for the last block's steps.
    if (reader.hashAlike || (reader.bounded && stepsOverBound(reader)))
      refuseHashAlike(name);
    if (reader.refused)
      throw LuaException(lang::Format("Error while compiling Lua: {0}",
                                      name + ": precompiled chunks are not accepted"));
    if (status != 0) {
      checkType(-1, LUA_TSTRING);
      throw LuaException(lang::Format("Error while compiling Lua: {0}", lua_tostring(L_, -1)));
    }
    if (environment) {
      pushTable(environment);
      checkType(-2, LUA_TFUNCTION);
      checkType(-1, LUA_TTABLE);
      lua_setfenv(L_, -2);
    }
    if (policy != DATA) {
      protectedCall(0, 0);
      return;
    }
    checkDataChunk(L_, name.c_str());
    BoundedRun bounded(L_, reader);
    try {
      protectedCall(0, 0);
    } catch (const LuaException&) {
      if (reader.hashAlike)
        refuseHashAlike(name);
      throw;
    }
  });
}

unsigned long long LuaState::chainSteps() { return luai_chainsteps; }

unsigned long long LuaState::dataStepBound(unsigned long long bytes) {
  unsigned long long keys = bytes / DATA_BYTES_PER_CHAINED_KEY;
  return DATA_STEPS_PER_BYTE * bytes + DATA_STEPS_BASE + keys * keys / 2;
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
  int status = lua_pcall(L, nargs, nresults, 0);
  if (status != 0)
    rethrowError(L, status, false);
}

void pushString(lua_State* L, const lang::String& s) { lua_pushstring(L, s.c_str()); }

} // namespace lua
