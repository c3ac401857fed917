#ifndef PLATFORM_SDLSOUNDDEVICE_H
#define PLATFORM_SDLSOUNDDEVICE_H

#include "platform/SoundDevice.h"

namespace platform {

// SDL's default playback device; holds SDL's audio while it exists.
class SdlSoundDevice : public SoundDevice {
public:
  SdlSoundDevice() {}
  ~SdlSoundDevice() override;

  // There is no window to share the device through: always agreed.
  bool setCooperativeLevel() override { return true; }
  SoundBuffer* createSoundBuffer(const WaveFormat& format, unsigned bytes) override;
};

// SDL's default capture device; holds SDL's audio while it exists.
class SdlCaptureDevice : public CaptureDevice {
public:
  SdlCaptureDevice() {}
  ~SdlCaptureDevice() override;

  CaptureBuffer* createCaptureBuffer(const WaveFormat& format, unsigned bytes) override;
};

} // namespace platform

#endif
