#include "SdlAudio.h"

#include "SdlInit.h"
#include "platform/DebugOutput.h"
#include "platform/StopSignals.h"

#include <cstdio>
#include <mutex>

namespace platform {

static std::mutex s_mutex;
static int s_holders = 0;

// The reason SDL gives, for the person reading the error that follows.
static void noticeSdlAudioError(const char* what) {
  char line[512];
  std::snprintf(line, sizeof line, "platform: %s: %s\n", what, SDL_GetError());
  debugNotice(line);
}

bool acquireSdlAudio() {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_holders == 0 && !startSdlSubsystem(SDL_INIT_AUDIO)) {
    noticeSdlAudioError("SDL audio unavailable");
    return false;
  }
  ++s_holders;
  return true;
}

void releaseSdlAudio() {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_holders > 0 && --s_holders == 0)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID openSdlAudioDevice(const WaveFormat& format, unsigned ringBytes, bool capture,
                                     SDL_AudioCallback callback, void* userdata) {
  if (!isBufferLayout(format, ringBytes))
    return 0;
  // The largest power of two of frames within a quarter of the ring.
  unsigned quarter = ringBytes / static_cast<unsigned>(format.blockAlign) / 4;
  unsigned frames = 1;
  while (frames * 2 <= quarter && frames < 32768)
    frames *= 2;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = format.samplesPerSecond;
  want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = static_cast<Uint16>(frames);
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec have;
  SDL_AudioDeviceID device;
  {
    StopSignalsBlocked blocked; // the device's threads, as startSdlSubsystem's
    device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
  }
  if (device == 0)
    noticeSdlAudioError(capture ? "no capture device" : "no sound device");
  return device > 0 ? device : 0;
}

} // namespace platform
