/*
 * Feeds an SDL audio device from a looping ring of samples. SDL's callback copies bytes from the
 * play position on, moves that position round the ring, then scales the copy by the volume.
 * Position and volume are taken under mutex_, which getCurrentPosition locks too.
 */
#include "SdlSoundBuffer.h"

#include <cmath>

namespace platform {

SdlSoundBuffer::SdlSoundBuffer(const WaveFormat& format, unsigned bytes)
    : RingSoundBuffer(bytes), format_(format), play_(0) {}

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
    // Summed in 64 bits so that it cannot wrap before the remainder: in a ring of 1000 bytes, 900
    // + 300 gives 200.
    b->play_ = static_cast<unsigned>((b->play_ + static_cast<unsigned long long>(n)) %
                                     b->ring_.size());
    volume = b->volume_;
  }
  // Works on SDL's copy outside the lock; the ring keeps its unscaled samples.
  applySoundVolume(b->format_, volume, stream, n);
}

bool SdlSoundBuffer::play() { return device_.resume(); }

void SdlSoundBuffer::stop() { device_.pause(); }

void SdlSoundBuffer::getCurrentPosition(unsigned* play, unsigned* write) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The device has taken every byte before the play position already.
  *play = *write = play_;
}

void applySoundVolume(const WaveFormat& format, int volume, unsigned char* samples,
                      unsigned bytes) {
  if (volume >= 0)
    return;
  // Hundredths of a decibel: an amplitude factor of 10^(volume / 2000).
  double gain = std::pow(10.0, volume / 2000.0);
  if (format.bitsPerSample == 8) {
    for (unsigned i = 0; i < bytes; ++i) {
      // Unsigned samples centre on 128: at gain 0.5, 228 becomes 178.
      long v = std::lround((samples[i] - 128) * gain) + 128;
      samples[i] = static_cast<unsigned char>(v);
    }
    return;
  }
  for (unsigned i = 0; i + 1 < bytes; i += 2) {
    // The cast to short restores the sign of a little-endian pair.
    int s = static_cast<short>(samples[i] | samples[i + 1] << 8);
    long v = std::lround(s * gain);
    samples[i] = static_cast<unsigned char>(v & 0xFF);
    samples[i + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  }
}

} // namespace platform
