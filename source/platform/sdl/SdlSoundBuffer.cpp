#include "SdlSoundBuffer.h"

#include <cmath>

namespace platform {

SdlSoundBuffer::SdlSoundBuffer(const WaveFormat& format, unsigned bytes)
    : format_(format), ring_(bytes), play_(0), volume_(0) {}

SdlSoundBuffer* SdlSoundBuffer::create(const WaveFormat& format, unsigned bytes) {
  return SdlAudioDevice::openBuffer(
      format, bytes, false, [&] { return new SdlSoundBuffer(format, bytes); },
      &SdlSoundBuffer::device_, &SdlSoundBuffer::callback);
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

bool SdlSoundBuffer::play() { return device_.resume(); }

void SdlSoundBuffer::stop() { device_.pause(); }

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
