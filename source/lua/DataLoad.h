#ifndef LUA_DATALOAD_H
#define LUA_DATALOAD_H

#include "lang/String.h"
#include "lua.h"

#include <cstddef>
#include <exception>

namespace io {
class InputStream;
}

namespace lua {

// Reads a chunk for lua_load, count bytes of a stream in blocks. A stream
// error is kept and ends the chunk, so that the load reports it instead of
// the parser's view of it. One for each load, so that loads may nest.
class ChunkReader {
public:
  // What a reader does besides reading: or-ed, 0 for none.
  enum Options {
    SOURCE_ONLY = 1, // a precompiled chunk is refused at its first byte
    BOUNDED = 2,     // data: steps along hash collision chains bounded by the bytes read
    STOPS = 4,       // a stop taken in the marked call (RunningScript) ends the chunk where it is read
  };
  ChunkReader(io::InputStream& in, int count, int options);

  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // Compiles the chunk named name: the function on top of L. Returns false
  // when a stop ended the reading (the parser's error, if any, on top);
  // else throws the stream's error, the refusals (a precompiled chunk,
  // strings or keys that hash alike) and the compile error.
  bool load(lua_State* L, const lang::String& name);

  // Ends the load once it took more steps along hash collision chains than
  // the bytes read so far allow (a bounded reader only): true the first
  // time, when the caller ends what runs.
  bool endIfOverBound();
  // The load was ended for taking too many steps.
  bool hashAlike() const { return hashAlike_; }

private:
  static const char* read(lua_State*, void* data, size_t* size);
  bool overBound() const;

  io::InputStream& in_;
  int remaining_;
  bool sourceOnly_;
  bool bounded_;
  bool stops_;
  bool first_;
  bool refused_;
  bool hashAlike_;
  unsigned long long firstStep_; // the thread's count when the load began
  long long bytesRead_;
  std::exception_ptr error_;
  char buffer_[2048];
};

[[noreturn]] void refuseHashAlike(const lang::String& name);

// What a data load asks of the interpreter it runs in.
class DataLoadHost {
public:
  // Whether a stop ends the load: its reading, and so compile's result.
  virtual bool stops() const { return false; }
  // Called with the compiled chunk on top (to give it an environment).
  virtual void prepare(lua_State*) {}
  // Calls the function on top without arguments or results; a failure
  // throws a lang::Throwable (a lua::LuaException for the interpreter's
  // errors).
  virtual void call(lua_State* L) = 0;

protected:
  ~DataLoadHost() = default;
};

// Loads count bytes of in as data (lua::LuaState::DATA) in L and runs it:
// refuses unread more than LuaTable::MAX_SOURCE_BYTES; reads and compiles
// source only; checks it (checkDataChunk); runs it by host.call with the
// steps along hash collision chains bounded by the bytes read, checked at
// each block read and every few instructions run. Returns false when a stop
// ended the reading (nothing ran). Reentrant: the bound goes with L.
bool loadData(lua_State* L, io::InputStream& in, int count, const lang::String& name,
              DataLoadHost& host);

// Loads text as data in an interpreter of its own with no library, whose
// heap bound bounds, out of the reach of a stop: the check of a file that
// the program wrote.
void loadDataAlone(const char* text, int size, const lang::String& name, std::size_t bound);

} // namespace lua

#endif
