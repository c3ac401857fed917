#include "SdlInit.h"

namespace platform {

bool startSdlSubsystem(Uint32 flags) { return SDL_InitSubSystem(flags) == 0; }

} // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// Without a session bus, libdbus keeps the buffer of SDL's failed attempt to
// reach one: a leak of the library's, not ours, that dbus_shutdown does not
// free either. Defined here, beside the one way into SDL, so that every
// program that starts SDL links it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
