#ifndef AUDIO_AUDIOOUTPUTIMPL_H
#define AUDIO_AUDIOOUTPUTIMPL_H

#include "audio/AudioFormat.h"
#include "audio/AudioMixer.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"

#include <atomic>
#include <memory>

namespace audio {

// The sound output: a looping device buffer of 50 ms and a pump thread that
// refills, every millisecond, what the device has played since the last round
// with the mixer's output. Everything but run is called on one thread (the
// main thread); run is the pump thread's body.
class AudioOutputImpl : public lang::Object {
public:
  // Throws lang::Exception for a format that checkDeviceFormat refuses, and
  // "DirectSoundCreate8 failed", "SetCooperativeLevel failed" or "AudioOutput
  // creation failed" when the device or its buffer cannot be had.
  explicit AudioOutputImpl(const AudioFormat& format);
  ~AudioOutputImpl() override;

  // Plays the buffer and starts the pump; true when running (also when it
  // ran already). When the buffer does not play, nothing is left started
  // and the result is false; a failure to create the pump thread is undone
  // the same way and its exception passed on.
  bool start();
  // Stops the pump (waiting for its round to end), the buffer and the mixer;
  // voices stay and resume at the next start. Nothing when stopped.
  void stop();
  // False once the pump has ended on an error, until the next start.
  bool isRunning() const { return running_.load(); }

  AudioMixer& mixer() { return mixer_; }
  const AudioFormat& getFormat() const { return format_; }
  unsigned getBufferBytes() const { return bufferBytes_; }

  // 1 is full volume, 0 silence; the buffer refuses (and ignores) a value
  // outside that range.
  void setMasterVolume(float volume);
  float getMasterVolume() const;

  // The pump thread's body: rounds of a 1 ms sleep and a refill while
  // running. An exception from the mix is logged and stops the output.
  void run();

private:
  AudioOutputImpl(const AudioOutputImpl&) = delete;
  AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;

  // One refill: from the write position up to the play position, once at
  // least an eighth of the buffer has been played.
  void pump();
  // Writes the mix into one locked piece.
  void mixInto(void* piece, unsigned bytes);
  // Stops whatever runs: the pump (joined), the buffer, the mixer.
  void halt();

  const AudioFormat format_;
  AudioMixer mixer_;
  lang::Ptr<lang::Thread> pumpThread_;
  lang::Mutex mutex_; // serialises start and stop
  std::unique_ptr<platform::SoundDevice> device_;
  std::unique_ptr<platform::SoundBuffer> buffer_;
  unsigned writePosition_; // pump thread only while running
  unsigned bufferBytes_;
  std::atomic<bool> running_;
};

} // namespace audio

#endif
