#ifndef PLATFORM_SOUNDDEVICE_H
#define PLATFORM_SOUNDDEVICE_H

#include "platform/CaptureBuffer.h"
#include "platform/SoundBuffer.h"
#include "platform/WaveFormat.h"

namespace platform {

// The default playback device. Buffers made from it must be deleted before it.
class SoundDevice {
public:
  virtual ~SoundDevice() {}

  // Agrees to share the device with other programs; false when refused.
  virtual bool setCooperativeLevel() = 0;
  // A silent (zero-filled), stopped buffer at volume 0; null when the layout is
  // refused (isBufferLayout) or the device cannot play it.
  virtual SoundBuffer* createSoundBuffer(const WaveFormat& format, unsigned bytes) = 0;
};

// The default capture device. Buffers made from it must be deleted before it.
class CaptureDevice {
public:
  virtual ~CaptureDevice() {}

  // A zero-filled, stopped buffer; null as for createSoundBuffer.
  virtual CaptureBuffer* createCaptureBuffer(const WaveFormat& format, unsigned bytes) = 0;
};

// The system's devices (over SDL's audio, whose driver SDL_AUDIODRIVER picks),
// or fakes while a platform::FakeSound exists. Without a playback device
// that SDL can open, the playback device's buffers are silent ones that play
// at a device's pace (SilentSoundBuffer), with one notice. Null when there is
// no capture device, or when a fake is told to fail.
SoundDevice* createSoundDevice();
CaptureDevice* createCaptureDevice();

} // namespace platform

#endif
