#include "platform/SilentSound.h"

#include "platform/Clock.h"
#include "platform/DebugOutput.h"

#include <cstdio>
#include <new>

namespace platform {

SilentSoundBuffer::SilentSoundBuffer(const WaveFormat& format, unsigned bytes, Clock clock)
    : format_(format), clock_(clock ? clock : &monotonicMicroseconds),
      ring_(bytes), framesBefore_(0), playingSince_(0),
      playing_(false), volume_(0) {}

SilentSoundBuffer* SilentSoundBuffer::create(const WaveFormat& format, unsigned bytes,
                                             Clock clock) {
  if (!isBufferLayout(format, bytes))
    return nullptr;
  try {
    return new SilentSoundBuffer(format, bytes, clock);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

uint64_t SilentSoundBuffer::playedFrames() const {
  if (!playing_)
    return framesBefore_;
  int64_t elapsed = clock_() - playingSince_;
  if (elapsed <= 0)
    return framesBefore_;
  // Whole frames only: the position moves on by frames, never by parts.
  return framesBefore_ + static_cast<uint64_t>(elapsed) *
                             static_cast<uint64_t>(format_.samplesPerSecond) / 1000000u;
}

bool SilentSoundBuffer::lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1,
                             void** piece2, unsigned* bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned char *p1, *p2;
  bool ok = ring_.lock(offset, bytes, &p1, bytes1, &p2, bytes2);
  *piece1 = p1;
  *piece2 = p2;
  return ok;
}

void SilentSoundBuffer::unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.unlock(piece1, bytes1, piece2, bytes2, true);
}

bool SilentSoundBuffer::play() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_) {
    playingSince_ = clock_();
    playing_ = true;
  }
  return true;
}

void SilentSoundBuffer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  framesBefore_ = playedFrames();
  playing_ = false;
}

void SilentSoundBuffer::getCurrentPosition(unsigned* play, unsigned* write) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned frames = ring_.size() / static_cast<unsigned>(format_.blockAlign);
  *play = *write = static_cast<unsigned>(playedFrames() % frames) *
                   static_cast<unsigned>(format_.blockAlign);
}

bool SilentSoundBuffer::setVolume(int volume) {
  if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = volume;
  return true;
}

int SilentSoundBuffer::getVolume() {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

SoundBuffer* SilentSoundDevice::createSoundBuffer(const WaveFormat& format, unsigned bytes) {
  return createSilentSoundBuffer(format, bytes, why_.c_str());
}

SoundBuffer* createSilentSoundBuffer(const WaveFormat& format, unsigned bytes, const char* why) {
  SoundBuffer* buffer = SilentSoundBuffer::create(format, bytes);
  if (buffer) {
    char line[512];
    std::snprintf(line, sizeof line, "platform: no sound device (%s): playing without sound\n",
                  why && *why ? why : "none found");
    debugNotice(line);
  }
  return buffer;
}

} // namespace platform
