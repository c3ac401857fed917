#ifndef PLATFORM_SDLSOUNDBUFFER_H
#define PLATFORM_SDLSOUNDBUFFER_H

#include "SdlAudioDevice.h"
#include "platform/SoundRing.h"
#include "platform/WaveFormat.h"

#include <SDL.h>

namespace platform {

// A looping output buffer played by an SDL audio device: the device's
// callback copies the ring from the play position on and applies the volume.
class SdlSoundBuffer : public RingSoundBuffer {
public:
  // Null when SDL cannot play that layout.
  static SdlSoundBuffer* create(const WaveFormat& format, unsigned bytes);

  bool play() override;
  void stop() override;
  void getCurrentPosition(unsigned* play, unsigned* write) override;

private:
  SdlSoundBuffer(const WaveFormat& format, unsigned bytes);

  static void SDLCALL callback(void* self, Uint8* stream, int length);

  const WaveFormat format_;
  unsigned play_; // under mutex_
  SdlAudioDevice device_; // last: closed before the fields above go
};

// Scales samples of that format by a volume in hundredths of a decibel
// (0 leaves them as they are), rounding to the nearest value.
void applySoundVolume(const WaveFormat& format, int volume, unsigned char* samples,
                      unsigned bytes);

} // namespace platform

#endif
