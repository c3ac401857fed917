/*
 * Pairs one SDL device with one hold on the audio subsystem, so that each failed open and each
 * close gives back exactly what was taken.
 */
#include "SdlAudioDevice.h"

#include "SdlAudio.h"

namespace platform {

bool SdlAudioDevice::open(const WaveFormat& format, unsigned ringBytes, bool capture,
                          SDL_AudioCallback callback, void* userdata) {
  close();
  if (!acquireSdlAudio())
    return false;
  id_ = openSdlAudioDevice(format, ringBytes, capture, callback, userdata);
  if (id_ == 0) {
    releaseSdlAudio();
    return false;
  }
  return true;
}

bool SdlAudioDevice::resume() {
  SDL_PauseAudioDevice(id_, 0);
  return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING;
}

void SdlAudioDevice::pause() { SDL_PauseAudioDevice(id_, 1); }

void SdlAudioDevice::close() {
  if (id_ == 0)
    return;
  SDL_CloseAudioDevice(id_);
  // With the id zero a repeated close returns early and cannot release another holder's share.
  id_ = 0;
  releaseSdlAudio();
}

} // namespace platform
