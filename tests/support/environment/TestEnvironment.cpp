// Linked into every test program: the environment the tests expect unless
// the caller chose otherwise. Message boxes answer by themselves, and SDL
// uses its silent drivers (tests that need a real display or the disk sound
// driver select it themselves).
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("TREBUCHET_HEADLESS", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  }
} testEnvironment;

} // namespace
