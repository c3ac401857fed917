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

// The most memory the process can have in bytes: the physical memory, or
// the limit of its control group (a container's) when that is lower, past
// which the kernel ends the process instead of refusing an allocation. 0
// when neither can be told. Read once.
std::size_t memoryCeiling();

} // namespace platform

#endif
