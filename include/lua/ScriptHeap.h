#ifndef LUA_SCRIPTHEAP_H
#define LUA_SCRIPTHEAP_H

#include <cstddef>
#include <cstdint>

#include "lua.h"

namespace lua {

// The memory of one interpreter: the C library's, bounded in total, so that
// a script that takes all it can (a string doubled again and again) fails
// with the interpreter's own memory error ("not enough memory") while the
// rest of the process (the GL driver, the mixer, the engine) keeps room.
// Used by one thread at a time, as its interpreter. The bound comes from
// its owner (platform::scriptMemory for the program's interpreters).
class ScriptHeap {
public:
  static const std::size_t UNBOUNDED = static_cast<std::size_t>(PTRDIFF_MAX);

  explicit ScriptHeap(std::size_t bound);

  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  // The interpreter's lua_Alloc, heap being a ScriptHeap: refuses (null) a
  // block that would take the heap past its bound. A smaller block never
  // fails.
  static void* allocate(void* heap, void* block, std::size_t oldSize, std::size_t size);

  // The bound of L's heap; UNBOUNDED when L's interpreter allocates
  // otherwise.
  static std::size_t boundOf(lua_State* L);

  std::size_t bytes() const { return bytes_; }
  std::size_t bound() const { return bound_; }

  // Whether a block was refused (past the bound, or by the C library) since
  // the last call.
  bool takeRefusal() {
    bool refused = refused_;
    refused_ = false;
    return refused;
  }

private:
  std::size_t bytes_;
  std::size_t bound_;
  bool refused_;
};

} // namespace lua

#endif
