// The C library's allocation functions, wrapped to count the bytes in use
// (see CountingHeap.h). glibc's own entry points (__libc_malloc ...) do the
// work.
#include "CountingHeap.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<size_t> s_inUse(0);
std::atomic<size_t> s_peak(0);

void* taken(void* block) {
  if (!block)
    return block;
  size_t now = s_inUse.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  size_t peak = s_peak.load();
  while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void given(void* block) {
  if (block)
    s_inUse.fetch_sub(malloc_usable_size(block));
}

} // namespace

namespace heap {

size_t inUse() { return s_inUse.load(); }

size_t takePeak() { return s_peak.exchange(s_inUse.load()); }

} // namespace heap

extern "C" {

void* malloc(size_t size) { return taken(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return taken(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) {
  if (!block)
    return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  size_t before = malloc_usable_size(block);
  void* moved = __libc_realloc(block, size);
  if (!moved)
    return nullptr; // the block stays as it was
  // A block that moved was copied: both were in use for a moment.
  if (moved != block) {
    taken(moved);
    s_inUse.fetch_sub(before);
    return moved;
  }
  s_inUse.fetch_sub(before);
  return taken(moved);
}

void free(void* block) {
  given(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) { return taken(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (!block)
    return ENOMEM;
  *out = block;
  return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~static_cast<size_t>(4095)); }

} // extern "C"
