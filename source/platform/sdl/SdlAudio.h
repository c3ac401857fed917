#ifndef PLATFORM_SDLAUDIO_H
#define PLATFORM_SDLAUDIO_H

#include "platform/WaveFormat.h"

#include <SDL.h>

namespace platform {

// SDL's audio subsystem: started by the first holder, shut down after the
// last. False (and nothing held) when it cannot start; SDL_GetError says why.
// While it runs, errors of the ALSA library go to the log, not to standard
// error, each distinct one once (SDL's look for devices repeats them).
bool acquireSdlAudio();
void releaseSdlAudio();

// Opens the default playback or capture device for a looping ring of
// ringBytes bytes in that format, paused, exactly in that format (SDL
// converts for the hardware), with callback blocks of at most a quarter of
// the ring. 0 when SDL refuses (SDL_GetError says why).
SDL_AudioDeviceID openSdlAudioDevice(const WaveFormat& format, unsigned ringBytes, bool capture,
                                     SDL_AudioCallback callback, void* userdata);

// A notice "platform: <what>: <SDL_GetError()>", for the person reading the
// error that follows.
void noticeSdlAudioError(const char* what);

} // namespace platform

#endif
