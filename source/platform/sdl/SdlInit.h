#ifndef PLATFORM_SDLINIT_H
#define PLATFORM_SDLINIT_H

#include <SDL.h>

namespace platform {

// SDL_InitSubSystem for every part of the layer that starts SDL: true when
// the subsystems in flags run.
bool startSdlSubsystem(Uint32 flags);

} // namespace platform

#endif
