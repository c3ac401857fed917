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

// Libraries that SDL and the GL driver load at run time stay mapped to the
// end, so the leak report at exit can name the code behind each block.
extern "C" int dlclose(void*) { return 0; }
#endif
