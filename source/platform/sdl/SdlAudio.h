#ifndef PLATFORM_SDLAUDIO_H
#define PLATFORM_SDLAUDIO_H

#include "platform/WaveFormat.h"

#include <SDL.h>

namespace platform {

// SDL's audio subsystem: started by the first holder, shut down after the
// last. False (and nothing held) when it cannot start.
bool acquireSdlAudio();
void releaseSdlAudio();

// Opens the default playback or capture device for a looping ring of
// ringBytes bytes in that format, paused, exactly in that format (SDL
// converts for the hardware), with callback blocks of at most a quarter of
// the ring. 0 when SDL refuses.
SDL_AudioDeviceID openSdlAudioDevice(const WaveFormat& format, unsigned ringBytes, bool capture,
                                     SDL_AudioCallback callback, void* userdata);

} // namespace platform

#endif
