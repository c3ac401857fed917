#include "DataLoad.h"

#include "io/ByteArrayInputStream.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaTable.h"
#include "lua/ScriptHeap.h"
#include "DataChunkCheck.h"
#include "LuaInternals.h"
#include "RunningScript.h"
#include "ThreadHooks.h"

#include <string>

namespace lua {

namespace {

// Whether steps along hash collision chains are more than bytesRead bytes
// allow (LuaState::dataStepBound). Keys made to share one chain (numbers of
// one residue, short strings chosen for the hash) make every look-up of one
// walk the others: left alone, such a file takes a time that grows with the
// square of its size.
bool stepsOverBound(unsigned long long steps, long long bytesRead) {
  return steps > LuaState::dataStepBound(static_cast<unsigned long long>(bytesRead));
}

// The registry key of the reader whose chunk runs in a thread.
char s_boundKey;

// The count hook while a data chunk runs: ends it once it took more steps
// than its bytes allow (the load turns the error into the refusal).
void checkSteps(lua_State* L, lua_Debug*) {
  lua_pushlightuserdata(L, &s_boundKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  ChunkReader* r = static_cast<ChunkReader*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!r || !r->endIfOverBound())
    return;
  lua_pushliteral(L, "too many steps along hash chains");
  lua_error(L);
}

// Instructions between two checks of a running data chunk: each walks at
// most one chain (no longer than the keys of its table; a resize walks
// none), so that the steps past the bound stay within this many chains.
const int STEP_CHECK_INSTRUCTIONS = 100;

// Checks the steps of the data chunk that runs in L while it lives; the
// load it replaced (none in practice) gets them back after.
class BoundedRun {
public:
  BoundedRun(lua_State* L, ChunkReader& reader) : L_(L) {
    LuaStackRestore restore(L);
    lua_pushlightuserdata(L, &s_boundKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    outer_ = lua_touserdata(L, -1);
    setReader(&reader);
    hooks::setCountHook(L, checkSteps, STEP_CHECK_INSTRUCTIONS);
  }
  ~BoundedRun() {
    if (!outer_)
      hooks::setCountHook(L_, nullptr, 0);
    setReader(outer_);
  }

  BoundedRun(const BoundedRun&) = delete;
  BoundedRun& operator=(const BoundedRun&) = delete;

private:
  // Without a new key: a light userdata or nil in the slot taken before.
  void setReader(void* reader) {
    lua_pushlightuserdata(L_, &s_boundKey);
    if (reader)
      lua_pushlightuserdata(L_, reader);
    else
      lua_pushnil(L_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
  }

  lua_State* L_;
  void* outer_;
};

[[noreturn]] void refuseSize(int count, const lang::String& name) {
  throw LuaException(lang::Format(
      "{0}: refused: {1} bytes, more than the {2} MB that a saved "
      "table takes at most",
      name, std::to_string(count).c_str(), LuaTable::MAX_SOURCE_BYTES >> 20));
}

// A new interpreter without libraries, whose memory heap bounds; its
// panics throw lua::LuaException (LuaState::handleError).
lua_State* openBareInterpreter(ScriptHeap& heap) {
  lua_State* L = lua_newstate(&ScriptHeap::allocate, &heap);
  if (!L)
    throw LuaException(lang::Format("Failed to initialized Lua interpreter"));
  lua_atpanic(L, [](lua_State* L) -> int { LuaState::handleError(L); });
  return L;
}

// The interpreter of loadDataAlone: no library, nothing of its own in the
// registry, and so no script it could call.
class BareInterpreter : public DataLoadHost {
public:
  explicit BareInterpreter(std::size_t bound) : heap_(bound), L_(openBareInterpreter(heap_)) {}
  ~BareInterpreter() { lua_close(L_); }

  BareInterpreter(const BareInterpreter&) = delete;
  BareInterpreter& operator=(const BareInterpreter&) = delete;

  lua_State* lua() const { return L_; }

  void call(lua_State* L) override {
    if (lua_pcall(L, 0, 0, 0) != 0)
      throw LuaException(lang::Format("{0}", lua_isstring(L, -1) ? lua_tostring(L, -1) : "?"));
  }

private:
  ScriptHeap heap_; // made before the interpreter, which it outlives
  lua_State* L_;
};

} // namespace

ChunkReader::ChunkReader(io::InputStream& in, int count, int options)
    : in_(in), remaining_(count), sourceOnly_((options & SOURCE_ONLY) != 0),
      bounded_((options & BOUNDED) != 0), stops_((options & STOPS) != 0),
      first_(true), refused_(false), hashAlike_(false), firstStep_(luai_chainsteps),
      bytesRead_(0) {}

bool ChunkReader::overBound() const {
  return bounded_ && stepsOverBound(luai_chainsteps - firstStep_, bytesRead_);
}

bool ChunkReader::endIfOverBound() {
  if (hashAlike_ || !overBound())
    return false;
  hashAlike_ = true;
  return true;
}

const char* ChunkReader::read(lua_State*, void* data, size_t* size) {
  ChunkReader* r = static_cast<ChunkReader*>(data);
  *size = 0;
  if (r->remaining_ <= 0 || r->error_ || r->refused_ || (r->stops_ && RunningScript::interrupted()))
    return nullptr;
  if (r->hashAlike_ || r->endIfOverBound())
    return nullptr;
  int n = 0;
  try {
    n = r->in_.read(r->buffer_, r->remaining_ < 2048 ? r->remaining_ : 2048);
  } catch (...) {
    r->error_ = std::current_exception();
    return nullptr;
  }
  if (n <= 0) {
    r->remaining_ = 0;
    return nullptr;
  }
  if (r->first_ && r->sourceOnly_ && r->buffer_[0] == LUA_SIGNATURE[0]) {
    r->refused_ = true;
    return nullptr;
  }
  r->first_ = false;
  r->remaining_ -= n;
  r->bytesRead_ += n;
  *size = static_cast<size_t>(n);
  return r->buffer_;
}

bool ChunkReader::load(lua_State* L, const lang::String& name) {
  int status = lua_load(L, read, this, name.c_str());
  if (stops_ && RunningScript::interrupted())
    return false;
  if (error_)
    std::rethrow_exception(error_);
  // Checked again for the last block's steps.
  if (hashAlike_ || overBound())
    refuseHashAlike(name);
  if (refused_)
    throw LuaException(lang::Format("Error while compiling Lua: {0}",
                                    name + ": precompiled chunks are not accepted"));
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    throw LuaException(lang::Format("Error while compiling Lua: {0}", message ? message : "?"));
  }
  return true;
}

void refuseHashAlike(const lang::String& name) {
  throw LuaException(
      lang::Format("{0}: refused: its strings or keys hash alike", name));
}

bool loadData(lua_State* L, io::InputStream& in, int count, const lang::String& name,
              DataLoadHost& host) {
  // Data larger than the writer writes is no file of ours: refused unread.
  if (count > LuaTable::MAX_SOURCE_BYTES)
    refuseSize(count, name);
  ChunkReader reader(in, count,
                     ChunkReader::SOURCE_ONLY | ChunkReader::BOUNDED |
                         (host.stops() ? ChunkReader::STOPS : 0));
  if (!reader.load(L, name))
    return false;
  host.prepare(L);
  checkDataChunk(L, name.c_str());
  BoundedRun bounded(L, reader);
  try {
    host.call(L);
  } catch (const LuaException&) {
    if (reader.hashAlike())
      refuseHashAlike(name);
    throw;
  }
  return true;
}

void loadDataAlone(const char* text, int size, const lang::String& name, std::size_t bound) {
  BareInterpreter alone(bound);
  io::ByteArrayInputStream in(text, size);
  loadData(alone.lua(), in, size, name, alone);
}

} // namespace lua
