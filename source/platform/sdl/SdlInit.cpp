#include "SdlInit.h"

#include "platform/StopSignals.h"

namespace platform {

bool startSdlSubsystem(Uint32 flags) {
  // The threads of SDL's drivers (a sound server's main loop) are the
  // engine's too: they start with the stop signals blocked.
  StopSignalsBlocked blocked;
  return SDL_InitSubSystem(flags) == 0;
}

} // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// Without a session bus, libdbus keeps the buffer of SDL's failed attempt to
// reach one: a leak of the library's, not ours, that dbus_shutdown does not
// free either. Defined here, beside the one way into SDL, so that every
// program that starts SDL links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// The sanitizer's record of the thread-local blocks of libraries loaded at
// run time (the GL driver's) misreads a block that malloc placed 16 bytes
// into a page as having a header of an old C library, and the leak check
// at exit then crashes scanning from a start it took from that header. Not
// following __tls_get_addr leaves those blocks to the leak check as what
// they are now: chunks that the dynamic linker allocated, scanned as such.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// Libraries that SDL and the GL driver load at run time stay mapped to the
// end, so the leak report at exit can name the code behind each block.
extern "C" int dlclose(void*) { return 0; }
#endif
