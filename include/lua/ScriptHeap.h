#ifndef LUA_SCRIPTHEAP_H
#define LUA_SCRIPTHEAP_H

#include <cstddef>

namespace lua {

// The memory of one interpreter: the C library's, bounded in total, so that
// a script that takes all it can (a string doubled again and again) fails
// with the interpreter's own memory error ("not enough memory") while the
// rest of the process (the GL driver, the mixer, the engine) keeps room.
// Used by one thread at a time, as its interpreter.
class ScriptHeap {
public:
  // Bounded by boundFor(platform::memoryRoom()), as things are when it is made.
  ScriptHeap();
  explicit ScriptHeap(std::size_t bound);

  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  // The interpreter's lua_Alloc, heap being a ScriptHeap: refuses (null) a
  // block that would take the heap past its bound. A smaller block never
  // fails.
  static void* allocate(void* heap, void* block, std::size_t oldSize, std::size_t size);

  // The most of room that an interpreter may take: room less a margin of
  // MARGIN_BYTES and a quarter of it, at most half of it; unbounded
  // (PTRDIFF_MAX) when room is 0 (not known). The fixed part covers what
  // the rest of a game takes once its interpreter runs: with llvmpipe's 16
  // threads, the sample's address space grows by about 360 MB after start-up
  // (a 64 MB heap of the C library for each driver thread), its resident
  // memory by less than 100 MB. The quarter grows with the machine, for the
  // images and sounds a larger game loads; the half keeps a small container
  // usable.
  static std::size_t boundFor(std::size_t room);
  static const std::size_t MARGIN_BYTES = std::size_t(512) << 20;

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
