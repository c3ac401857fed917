#include "lua/ScriptHeap.h"

#include "platform/Heap.h"

#include <cstdint>
#include <cstdlib>

namespace lua {

ScriptHeap::ScriptHeap() : ScriptHeap(boundFor(platform::memoryRoom())) {}

ScriptHeap::ScriptHeap(std::size_t bound) : bytes_(0), bound_(bound), refused_(false) {}

std::size_t ScriptHeap::boundFor(std::size_t room) {
  if (room == 0)
    return static_cast<std::size_t>(PTRDIFF_MAX);
  std::size_t margin = MARGIN_BYTES + room / 4;
  return room - (margin < room / 2 ? margin : room / 2);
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
