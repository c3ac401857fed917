#ifndef PLATFORM_SDLSOUNDBUFFER_H
#define PLATFORM_SDLSOUNDBUFFER_H

#include "platform/SoundBuffer.h"
#include "platform/SoundRing.h"
#include "platform/WaveFormat.h"

#include <SDL.h>

#include <mutex>

namespace platform {

// A looping output buffer played by an SDL audio device: the device's
// callback copies the ring from the play position on and applies the volume.
class SdlSoundBuffer : public SoundBuffer {
public:
  // Null when SDL cannot play that layout.
  static SdlSoundBuffer* create(const WaveFormat& format, unsigned bytes);
  ~SdlSoundBuffer() override;

  bool lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1, void** piece2,
            unsigned* bytes2) override;
  void unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) override;
  bool play() override;
  void stop() override;
  void getCurrentPosition(unsigned* play, unsigned* write) override;
  bool setVolume(int volume) override;
  int getVolume() override;
  unsigned getSize() const override { return ring_.size(); }

private:
  SdlSoundBuffer(const WaveFormat& format, unsigned bytes);
  SdlSoundBuffer(const SdlSoundBuffer&) = delete;
  SdlSoundBuffer& operator=(const SdlSoundBuffer&) = delete;

  static void SDLCALL callback(void* self, Uint8* stream, int length);

  const WaveFormat format_;
  SDL_AudioDeviceID device_;
  std::mutex mutex_; // over the fields below, against the device's thread
  SoundRing ring_;
  unsigned play_;
  int volume_;
};

// Scales samples of that format by a volume in hundredths of a decibel
// (0 leaves them as they are), rounding to the nearest value.
void applySoundVolume(const WaveFormat& format, int volume, unsigned char* samples,
                      unsigned bytes);

} // namespace platform

#endif
