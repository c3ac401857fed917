#include "lua/ScriptHeap.h"

#include <cstdlib>

namespace lua {

ScriptHeap::ScriptHeap(std::size_t bound) : bytes_(0), bound_(bound), refused_(false) {}

std::size_t ScriptHeap::boundOf(lua_State* L) {
  void* heap = nullptr;
  if (lua_getallocf(L, &heap) != &allocate)
    return UNBOUNDED;
  return static_cast<const ScriptHeap*>(heap)->bound_;
}

void* ScriptHeap::allocate(void* data, void* block, std::size_t oldSize, std::size_t size) {
  ScriptHeap* heap = static_cast<ScriptHeap*>(data);
  if (size == 0) {
    std::free(block);
    heap->bytes_ -= oldSize;
    return nullptr;
  }
  // bytes_ never passes bound_. A damaged precompiled chunk can ask for
  // any size: refused, it becomes a script error instead of a request the C
  // library (or a sanitizer's allocator) may abort on.
  if (size > oldSize && size - oldSize > heap->bound_ - heap->bytes_) {
    heap->refused_ = true;
    return nullptr;
  }
  void* moved = std::realloc(block, size);
  if (!moved) {
    heap->refused_ = true;
    return nullptr;
  }
  heap->bytes_ += size - oldSize;
  return moved;
}

} // namespace lua
