#include "SdlSoundDevice.h"

#include "SdlAudio.h"
#include "SdlCaptureBuffer.h"
#include "SdlSoundBuffer.h"
#include "../SoundDevices.h"
#include "platform/SilentSound.h"

#include <new>

namespace platform {

SdlSoundDevice::~SdlSoundDevice() { releaseSdlAudio(); }

SoundBuffer* SdlSoundDevice::createSoundBuffer(const WaveFormat& format, unsigned bytes) {
  if (SoundBuffer* b = SdlSoundBuffer::create(format, bytes))
    return b;
  // SDL's driver cannot open a device: the game plays on unheard.
  return createSilentSoundBuffer(format, bytes, SDL_GetError());
}

SdlCaptureDevice::~SdlCaptureDevice() { releaseSdlAudio(); }

CaptureBuffer* SdlCaptureDevice::createCaptureBuffer(const WaveFormat& format, unsigned bytes) {
  CaptureBuffer* b = SdlCaptureBuffer::create(format, bytes);
  if (!b && isBufferLayout(format, bytes))
    noticeSdlAudioError("no capture device");
  return b;
}

// A device holding SDL's audio, which its destructor gives back.
template <class Device>
static Device* createHolding() {
  if (!acquireSdlAudio())
    return nullptr;
  Device* d = new (std::nothrow) Device;
  if (!d)
    releaseSdlAudio();
  return d;
}

SoundDevice* createSdlSoundDevice() {
  if (SoundDevice* d = createHolding<SdlSoundDevice>())
    return d;
  // No driver of SDL's starts (none named by SDL_AUDIODRIVER, or none at all).
  try {
    return new SilentSoundDevice(SDL_GetError());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CaptureDevice* createSdlCaptureDevice() {
  CaptureDevice* d = createHolding<SdlCaptureDevice>();
  if (!d)
    noticeSdlAudioError("SDL audio unavailable");
  return d;
}

} // namespace platform
