// The leak check at exit of a sanitizer build, over the thread-local blocks
// of libraries loaded at run time (the GL driver's, the sound libraries').
#include "support/InChild.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The C library allocates a loaded library's block with malloc, and the
// sanitizer's allocator puts one chunk in 64 of this size at 16 bytes into
// a page. There, the sanitizer's record of dynamic thread-local storage
// takes the chunk's header for a block header of an old C library and
// reads a start and a size out of it, so the leak check's tracer scans
// from a small number and crashes ("Tracer caught signal 11"), in a run
// in a few hundred of a program that drew.
TEST(LoadedThreadLocals, ABlockAtSixteenBytesIntoAPageIsScannedWithoutACrash) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a check of the sanitizer build";
#else
  support::TempFolder folder;
  const int status = support::inChild([&] {
    // Each copy is a library of its own, with a block of its own; a varying
    // number of chunks of the same size between them moves the next block
    // through every place in a page.
    std::vector<void*> between;
    bool found = false;
    for (int i = 0; i < 1000 && !found; ++i) {
      const std::string copy = folder / ("block" + std::to_string(i) + ".so");
      std::filesystem::copy_file(TREB_THREAD_LOCAL_MODULE, copy);
      void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
      ASSERT_NE(library, nullptr) << dlerror();
      auto block = reinterpret_cast<void* (*)()>(dlsym(library, "threadLocalBlock"));
      ASSERT_NE(block, nullptr);
      for (int j = 0; j < i % 5; ++j)
        between.push_back(std::malloc(48));
      void** held = static_cast<void**>(block());
      found = reinterpret_cast<std::uintptr_t>(held) % 4096 == 16;
      // Reached from nowhere else: the leak check must scan the block.
      *held = std::malloc(100);
    }
    for (void* p : between)
      std::free(p);
    ASSERT_TRUE(found) << "no block came at 16 bytes into a page";
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  });
  EXPECT_TRUE(support::exitedWith(status, 0)) << "the leak check ended the program: " << status;
#endif
}

} // namespace
