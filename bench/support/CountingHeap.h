#ifndef BENCH_SUPPORT_COUNTINGHEAP_H
#define BENCH_SUPPORT_COUNTINGHEAP_H

#include <cstddef>

// The C library's heap of the whole program, counted: every block taken by
// malloc, calloc, realloc and the aligned allocators (so also by operator
// new and by the interpreters) and given back by free, in the sizes the
// heap gives (malloc_usable_size).
namespace heap {

// The bytes in use now.
std::size_t inUse();

// The most bytes in use since the last call (or the start), which starts
// the next span at the bytes in use now.
std::size_t takePeak();

} // namespace heap

#endif
