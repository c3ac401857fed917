#ifndef LUA_LUASTATE_H
#define LUA_LUASTATE_H

#include <exception>
#include <memory>

#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "lua.h"
#include "lua/LuaTable.h"
#include "lua/ScriptHeap.h"
#include "platform/Heap.h"

namespace io {
class InputStream;
}

namespace lua {

class ResumedThreads;

// The owner and member behind a native closure: upvalue 1 is the object (a
// light userdata), upvalue 2 a userdata holding the bytes of the member
// pointer as the closure's adapter stores it.
struct MethodBinding {
  void* object;
  const void* method;
  int methodSize;
};

// One Lua interpreter with the standard libraries, the profiler and the
// engine's error handler. Every script error, failed type check and compile
// error reaches the engine as a lua::LuaException, or as the engine exception
// that a native function threw; the interpreter stays usable afterwards.
// Main thread only.
class LuaState : public lang::Object {
public:
  // What compile accepts: any chunk, source only, or source that only
  // assigns constants (data: a per-user file).
  enum ChunkPolicy { ACCEPT_PRECOMPILED, SOURCE_ONLY, DATA };

  // Its heap bounded by heapBound (ScriptHeap), by default the room that
  // the process has now for scripts. Throws lua::LuaException "Failed to
  // initialized Lua interpreter".
  explicit LuaState(std::size_t heapBound = platform::scriptMemory());
  ~LuaState() override;

  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // The thread whose stack the stack operations use: the calling thread
  // during a native call (a coroutine's own), else the main thread.
  lua_State* lua() const { return L_; }
  // The interpreter's global table.
  const LuaTable& globals() const { return globals_; }

  // Typed reads of stack values: each checks the type first (no conversion).
  bool toBoolean(int index);
  float toNumber(int index);
  // The string's bytes, valid while the value stays on the stack.
  const char* toString(int index);
  // The same, with the length of all its bytes (0 bytes included).
  const char* toString(int index, size_t* length);
  // The string's bytes up to the first 0 byte.
  void toString(int index, lang::String& out);
  LuaTable toTable(int index);

  void pushNewTable();
  // The referenced table, or nil for a null pointer or an empty handle.
  void pushTable(const LuaTable* table);

  // Returns when the value at index has the type, else throws
  // "Excepted type {0} at stack position {1} but found {2}{3}", {3} the call
  // stack; for an argument of a function registered on a LuaObject, {3}
  // begins with the function and the parameter (", argument x of
  // setPosition", LuaObject::argumentOf).
  void checkType(int index, int expected);
  // "NIL", "BOOLEAN", ... for the interpreter's type numbers, "INVALID" for others.
  static const char* getTypeName(int type);

  // Loads count bytes of in as a chunk named name and runs it; with an
  // environment the chunk's globals are that table's fields. SOURCE_ONLY
  // refuses a precompiled chunk. DATA does too, refuses unread more than
  // LuaTable::MAX_SOURCE_BYTES ("{name}: refused:
  // {count} bytes, more than the 16 MB that a saved table takes at most"),
  // and refuses before it runs a chunk that does more than assign constants
  // (checkDataChunk in DataChunkCheck.h: no loop, no call, no field read, no
  // arithmetic on strings, so that it runs in time and memory that grow
  // with its size); its environment must have no metatable. A read error
  // of the stream passes through. From the first byte read to the end of
  // the run, as call() does, a stop signal ends it as a
  // lua::InterruptedException (a stop while it is read ends the reading).
  // DATA also bounds the steps along the interpreter's hash collision
  // chains (chainSteps) that the load takes, compiling and running, by
  // dataStepBound of the bytes read. Checked at each block read and every
  // few instructions run; a load past the bound ends with "{name}:
  // refused: its strings or keys hash alike".
  void compile(const LuaTable* environment, io::InputStream& in, int count, const lang::String& name,
               ChunkPolicy policy = ACCEPT_PRECOMPILED);

  // The bound of a per-user load's steps along hash collision chains, for
  // bytes read (dataStepBound): DATA_STEPS_PER_BYTE a byte and
  // DATA_STEPS_BASE, what any file that was not made to share chains takes
  // (a few steps a byte at most). The interpreter's string hash takes every
  // byte of a string under 32 bytes (Lua 5.1's) and every byte of the first
  // and last 2 KB of a longer one, so that no text of a file made by a game
  // (names, log lines, paths, counters of any base) shares a chain with
  // more than a few others, in the string table or in a table. Keys made to
  // share one (numbers of one residue, short strings chosen for Lua 5.1's
  // hash) take a step more for each key before them, and are refused once
  // they pass what their size allows.
  static const int DATA_STEPS_PER_BYTE = 16;
  static const int DATA_STEPS_BASE = 1 << 20;
  static unsigned long long dataStepBound(unsigned long long bytes);
  // The steps along hash collision chains that interpreters took on the
  // calling thread so far: each move from a node of a chain to the next, in
  // the string table and in every table's look-ups and insertions.
  static unsigned long long chainSteps();

  // Calls the function below the nargs arguments on top of the stack, like
  // lua_call. A failure restores the interpreter's call records and throws:
  // the engine exception a native raised, the lua::LuaException of the global
  // "error", or for the interpreter's own errors a lua::LuaException of its
  // message followed by " (call stack not available)". A stop signal (SIGINT,
  // SIGTERM) while the outermost such call runs raises the error
  // "interrupted" in the thread that runs (the call's, or a coroutine it
  // resumed); every call that ends once a stop was taken, whatever ended
  // it, throws a lua::InterruptedException.
  void call(int nargs, int nresults);

  // Appends "\nCall stack:\n", up to ten "source(line)\n" lines and "(end)\n",
  // or " (call stack not available)", to the 0-terminated text in buffer;
  // true when everything fitted.
  static bool getCallStack(char* buffer, int size, lua_State* L);

  // Pushes "file:line: " of the innermost function on L's stack that runs a
  // script line (a native function's caller, also past natives that called
  // it), as the interpreter's own errors begin; "" when none does.
  static void pushScriptPlace(lua_State* L);

  // Whether the value at index of L's stack is the error that a native
  // function raised last (callNative, the global "error"): the text of the
  // exception that call() rethrows for it, which must pass unchanged.
  static bool isNativeError(lua_State* L, int index);

  // Throws a lua::LuaException of the value at the top of L's stack (at most
  // 1999 bytes of it) followed by L's call stack.
  [[noreturn]] static void handleError(lua_State* L);

  // The state that owns L (also when L is a coroutine), or null; with a
  // binding, also the calling closure's upvalues.
  static LuaState* getCallContext(lua_State* L, MethodBinding* binding);

  // Runs body (state, L) for a native function called from a script. An
  // engine exception leaving body is kept and raised as a script error with
  // the exception's message: a script's pcall gets false and that text, and
  // call() rethrows the kept exception, also through coroutine.wrap. A
  // lang::Throwable without a where() is given the place of the script line
  // that called (pushScriptPlace), so that the box and the log name it;
  // what a nested call() threw is not placed again. state, when known, spares the
  // look-up of the state that owns L. Inline, so that body can be inlined too.
  template <class Body>
  static int callNative(lua_State* L, Body body, LuaState* state = nullptr);

private:
  friend class ActiveThread;
  class DataHost;

  // Sets the environment of the function on top of the stack (none: keeps it).
  void setEnvironment(const LuaTable* environment);

  // The state that owns L; a script error when none does.
  static LuaState& nativeState(lua_State* L);

  static int panic(lua_State* L);
  // call() without the mark of a running script.
  void protectedCall(int nargs, int nresults);
  static int errorFunction(lua_State* L);
  void openLibrary(lua_CFunction open, const char* name);
  // checkType's slow half: returns when the types match after all, else throws.
  [[gnu::noinline]] void refuseType(int index, int expected);
  // toNumber and toString for what they do not read in place.
  [[gnu::noinline]] float checkedNumber(int index);
  [[gnu::noinline]] const char* checkedString(int index, size_t* length);
  void registerMainThread();
  // Keeps the engine exception error and raises its message as a script
  // error; a Throwable gets the place of the script line that called.
  [[noreturn]] void raiseError(lua_State* L, std::exception_ptr error);
  // Keeps error and raises text as a script error.
  [[noreturn]] void raise(lua_State* L, std::exception_ptr error, const lang::String& text);
  [[noreturn]] void rethrowError(lua_State* L, int status, bool withStack);
  // After a refused block: a full collection, and the concatenation buffer
  // freed (a collection only halves it).
  void collectAfterRefusal(lua_State* L);
  // Throws the lua::InterruptedException that ends a call once a stop was taken.
  [[noreturn]] void throwStop(const lang::Format& message);
  template <class Body> void endAsStop(Body body);

  ScriptHeap heap_; // made before the interpreter, which it outlives
  lua_State* main_;
  lua_State* L_;
  std::unique_ptr<ResumedThreads> resumed_; // its coroutines' resumers
  LuaTable globals_;
  std::exception_ptr pendingError_;
  lang::String pendingText_;
  std::exception_ptr scriptError_; // the last error that call() threw
  bool collecting_ = false;        // collectAfterRefusal runs
};

// Makes a native call's thread the one that the state's stack operations
// use, for the length of the call.
class ActiveThread {
public:
  ActiveThread(LuaState& state, lua_State* L) : state_(state), saved_(state.L_) { state.L_ = L; }
  ~ActiveThread() { state_.L_ = saved_; }

  ActiveThread(const ActiveThread&) = delete;
  ActiveThread& operator=(const ActiveThread&) = delete;

private:
  LuaState& state_;
  lua_State* saved_;
};

template <class Body>
int LuaState::callNative(lua_State* L, Body body, LuaState* state) {
  LuaState& owner = state ? *state : nativeState(L);
  std::exception_ptr error;
  try {
    ActiveThread active(owner, L);
    return body(owner, L);
  } catch (const lang::Throwable&) {
    error = std::current_exception();
  } catch (const std::exception&) {
    error = std::current_exception();
  }
  // Raised here, outside every scope guard of the body.
  owner.raiseError(L, error);
}

// Pushes the string's bytes up to the first 0 byte.
void pushString(lua_State* L, const lang::String& s);

// Appends the 0-terminated text to the 0-terminated text in buffer, keeping
// at most size - 1 bytes; true when all of it fitted.
bool appendText(const char* text, char* buffer, int size);

} // namespace lua

#endif
