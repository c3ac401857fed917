// Freed memory kept at the top of the heap instead of going back to the system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <malloc.h>

#include "platform/Heap.h"

TEST(Heap, FreedMemoryStaysWithTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps books of its own";
#endif
  platform::retainFreedHeap(64u << 20);
  // 8 MB in blocks below the mapping threshold, as a driver's frame takes it.
  std::vector<void*> blocks;
  for (int i = 0; i < 256; ++i) {
    blocks.push_back(std::malloc(32 * 1024));
    ASSERT_NE(blocks.back(), nullptr);
  }
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
    std::free(*it);
  EXPECT_GE(mallinfo2().fordblks, size_t(8) << 20);
}
