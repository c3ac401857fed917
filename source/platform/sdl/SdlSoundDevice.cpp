#include "SdlSoundDevice.h"

#include "SdlAudio.h"
#include "SdlCaptureBuffer.h"
#include "SdlSoundBuffer.h"
#include "../SoundDevices.h"

#include <new>

namespace platform {

SdlSoundDevice::~SdlSoundDevice() { releaseSdlAudio(); }

SoundBuffer* SdlSoundDevice::createSoundBuffer(const WaveFormat& format, unsigned bytes) {
  return SdlSoundBuffer::create(format, bytes);
}

SdlCaptureDevice::~SdlCaptureDevice() { releaseSdlAudio(); }

CaptureBuffer* SdlCaptureDevice::createCaptureBuffer(const WaveFormat& format, unsigned bytes) {
  return SdlCaptureBuffer::create(format, bytes);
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

SoundDevice* createSdlSoundDevice() { return createHolding<SdlSoundDevice>(); }

CaptureDevice* createSdlCaptureDevice() { return createHolding<SdlCaptureDevice>(); }

} // namespace platform
