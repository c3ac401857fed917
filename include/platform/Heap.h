#ifndef PLATFORM_HEAP_H
#define PLATFORM_HEAP_H

#include <cstddef>

namespace platform {

// Keeps up to bytes of freed memory at the top of the process heap instead
// of handing it back to the system whenever more than a little lies free.
// A software OpenGL driver allocates and frees its per-frame bin memory every
// frame; returned memory costs a page fault per page when it is taken again.
// Not for memory released in large blocks (those are mapped apart).
void retainFreedHeap(std::size_t bytes);

// The machine's physical memory in bytes (0 when it cannot be told): no one
// allocation larger than this can ever succeed.
std::size_t physicalMemory();

} // namespace platform

#endif
