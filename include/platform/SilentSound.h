#ifndef PLATFORM_SILENTSOUND_H
#define PLATFORM_SILENTSOUND_H

#include "platform/SoundDevice.h"
#include "platform/SoundRing.h"
#include "platform/WaveFormat.h"

#include <cstdint>
#include <string>

namespace platform {

// A looping output buffer that nobody hears: while it plays, its play
// position moves on with the monotonic clock at the format's frame rate, so
// whoever refills it takes sound at the pace of a real device. What a
// machine without a sound device plays into.
class SilentSoundBuffer : public RingSoundBuffer {
public:
  // Microseconds on a clock that never goes back.
  typedef int64_t (*Clock)();

  // Null for a format and size that isBufferLayout refuses, or when memory
  // runs out. A null clock is CLOCK_MONOTONIC.
  static SilentSoundBuffer* create(const WaveFormat& format, unsigned bytes,
                                   Clock clock = nullptr);

  // Always plays.
  bool play() override;
  void stop() override;
  void getCurrentPosition(unsigned* play, unsigned* write) override;

private:
  SilentSoundBuffer(const WaveFormat& format, unsigned bytes, Clock clock);

  // Frames played since creation; under mutex_.
  uint64_t playedFrames() const;

  const WaveFormat format_;
  const Clock clock_;
  uint64_t framesBefore_; // played up to the last stop; this and below under mutex_
  int64_t playingSince_;  // clock reading of the last play
  bool playing_;
};

// A playback device with nothing behind it: every buffer it makes is a
// SilentSoundBuffer. why says what there was no device for.
class SilentSoundDevice : public SoundDevice {
public:
  explicit SilentSoundDevice(const char* why) : why_(why ? why : "") {}

  bool setCooperativeLevel() override { return true; }
  SoundBuffer* createSoundBuffer(const WaveFormat& format, unsigned bytes) override;

private:
  std::string why_;
};

// A SilentSoundBuffer for a device that could not be had, with one notice
// on standard error that says so and why; null (and no notice) as for
// SilentSoundBuffer::create.
SoundBuffer* createSilentSoundBuffer(const WaveFormat& format, unsigned bytes, const char* why);

} // namespace platform

#endif
