/*
 * Imitates playback by deriving the position from a clock, with no sound produced. playedFrames
 * adds the frames saved by earlier stops to those elapsed since the current start, and
 * getCurrentPosition wraps that total into the ring. The callers of playedFrames hold mutex_,
 * since it reads the playing state without locking.
 */
#include "platform/SilentSound.h"

#include "platform/Clock.h"
#include "platform/DebugOutput.h"

#include <cstdio>
#include <new>

namespace platform {

SilentSoundBuffer::SilentSoundBuffer(const WaveFormat& format, unsigned bytes, Clock clock)
    : RingSoundBuffer(bytes), format_(format), clock_(clock ? clock : &monotonicMicroseconds),
      framesBefore_(0), playingSince_(0), playing_(false) {}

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
  // At 44100 samples per second, 500000 elapsed microseconds give 22050 frames.
  int64_t elapsed = clock_() - playingSince_;
  if (elapsed <= 0)
    return framesBefore_;
  // Whole frames only: the position moves on by frames, never by parts.
  return framesBefore_ + static_cast<uint64_t>(elapsed) *
                             static_cast<uint64_t>(format_.samplesPerSecond) / 1000000u;
}

bool SilentSoundBuffer::play() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Playing again while already playing keeps the first start time; resetting it would throw the
  // position back.
  if (!playing_) {
    playingSince_ = clock_();
    playing_ = true;
  }
  return true;
}

void SilentSoundBuffer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The count must be saved while playing_ is still true, or the span since the last start would
  // be lost.
  framesBefore_ = playedFrames();
  playing_ = false;
}

void SilentSoundBuffer::getCurrentPosition(unsigned* play, unsigned* write) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A ring of 4000 bytes with blockAlign 4 holds 1000 frames, so 2500 played frames land on frame
  // 500, byte 2000, for both cursors.
  unsigned frames = ring_.size() / static_cast<unsigned>(format_.blockAlign);
  *play = *write = static_cast<unsigned>(playedFrames() % frames) *
                   static_cast<unsigned>(format_.blockAlign);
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
