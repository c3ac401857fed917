#include "SdlSoundBuffer.h"

#include "SdlAudio.h"

#include <cmath>
#include <new>

namespace platform {

SdlSoundBuffer::SdlSoundBuffer(const WaveFormat& format, unsigned bytes)
    : format_(format), device_(0), ring_(bytes), play_(0), volume_(0) {}

SdlSoundBuffer* SdlSoundBuffer::create(const WaveFormat& format, unsigned bytes) {
  if (!isBufferLayout(format, bytes) || !acquireSdlAudio())
    return nullptr;
  SdlSoundBuffer* b;
  try {
    b = new SdlSoundBuffer(format, bytes);
  } catch (const std::bad_alloc&) {
    releaseSdlAudio();
    return nullptr;
  }
  // From here on the destructor gives the subsystem back.
  b->device_ = openSdlAudioDevice(format, bytes, false, &SdlSoundBuffer::callback, b);
  if (b->device_ == 0) {
    delete b;
    return nullptr;
  }
  return b;
}

SdlSoundBuffer::~SdlSoundBuffer() {
  // Closing waits for the device's thread: no callback runs after it.
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
  releaseSdlAudio();
}

void SDLCALL SdlSoundBuffer::callback(void* self, Uint8* stream, int length) {
  SdlSoundBuffer* b = static_cast<SdlSoundBuffer*>(self);
  if (length <= 0)
    return;
  unsigned n = static_cast<unsigned>(length);
  int volume;
  {
    std::lock_guard<std::mutex> lock(b->mutex_);
    b->ring_.read(b->play_, stream, n);
    b->play_ = static_cast<unsigned>((b->play_ + static_cast<unsigned long long>(n)) %
                                     b->ring_.size());
    volume = b->volume_;
  }
  applySoundVolume(b->format_, volume, stream, n);
}

bool SdlSoundBuffer::lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1,
                          void** piece2, unsigned* bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned char *p1, *p2;
  bool ok = ring_.lock(offset, bytes, &p1, bytes1, &p2, bytes2);
  *piece1 = p1;
  *piece2 = p2;
  return ok;
}

void SdlSoundBuffer::unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.unlock(piece1, bytes1, piece2, bytes2, true);
}

bool SdlSoundBuffer::play() {
  SDL_PauseAudioDevice(device_, 0);
  return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

void SdlSoundBuffer::stop() { SDL_PauseAudioDevice(device_, 1); }

void SdlSoundBuffer::getCurrentPosition(unsigned* play, unsigned* write) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The device has taken every byte before the play position already.
  *play = *write = play_;
}

bool SdlSoundBuffer::setVolume(int volume) {
  if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = volume;
  return true;
}

int SdlSoundBuffer::getVolume() {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

void applySoundVolume(const WaveFormat& format, int volume, unsigned char* samples,
                      unsigned bytes) {
  if (volume >= 0)
    return;
  // Hundredths of a decibel: an amplitude factor of 10^(volume / 2000).
  double gain = std::pow(10.0, volume / 2000.0);
  if (format.bitsPerSample == 8) {
    for (unsigned i = 0; i < bytes; ++i) {
      long v = std::lround((samples[i] - 128) * gain) + 128;
      samples[i] = static_cast<unsigned char>(v);
    }
    return;
  }
  for (unsigned i = 0; i + 1 < bytes; i += 2) {
    int s = static_cast<short>(samples[i] | samples[i + 1] << 8);
    long v = std::lround(s * gain);
    samples[i] = static_cast<unsigned char>(v & 0xFF);
    samples[i + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  }
}

} // namespace platform
