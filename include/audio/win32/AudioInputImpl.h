#ifndef AUDIO_AUDIOINPUTIMPL_H
#define AUDIO_AUDIOINPUTIMPL_H

#include "audio/AudioFormat.h"
#include "audio/AudioInputListener.h"
#include "audio/RecordInfo.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"
#include "platform/CaptureBuffer.h"
#include "platform/SoundDevice.h"

#include <atomic>
#include <memory>

namespace audio {

// Sound capture: a looping device buffer of 50 ms and a capture thread,
// living as long as the input, that copies every newly captured stretch
// about once a millisecond into the latest block, into the recordings being
// filled, and to the listeners.
class AudioInputImpl : public lang::Object {
public:
  // Throws lang::Exception for a format that checkDeviceFormat refuses, and
  // "DirectSoundCaptureCreate8 failed" or "AudioInput creation failed" when
  // the device or its buffer cannot be had. The buffer is not capturing yet.
  explicit AudioInputImpl(const AudioFormat& format);
  // Ends the capture thread (waiting for its round), then stops and releases
  // the buffer. Any thread may destroy the input.
  ~AudioInputImpl() override;

  // Captures, looping; false when the device refuses.
  bool start();
  void stop();

  // The listeners and recordings may change at any time, also from a
  // listener. A listener is called on the capture thread with the lists
  // locked, so it must not wait for another thread that changes them;
  // once removeListener returns, it is called no more.
  void addListener(AudioInputListener* listener);
  void removeListener(AudioInputListener* listener);
  // Starts a recording of bytes bytes, reported by id when full.
  void record(int id, int bytes);
  // Recordings not yet full.
  int recordingCount() const;
  // A copy of the bytes of the capture thread's latest round.
  void getLatestBlock(lang::Array<char>* bytes) const;

  const AudioFormat& getFormat() const { return format_; }
  unsigned getBufferBytes() const { return bufferBytes_; }

  // The capture thread's body.
  void run();

private:
  AudioInputImpl(const AudioInputImpl&) = delete;
  AudioInputImpl& operator=(const AudioInputImpl&) = delete;

  // Copies what was captured since the last round.
  void capture();

  const AudioFormat format_;
  lang::Array<AudioInputListener*> listeners_;
  lang::Array<lang::Ptr<RecordInfo>> recordings_;
  lang::Ptr<RecordInfo> latestBlock_;
  std::unique_ptr<platform::CaptureDevice> device_;
  std::unique_ptr<platform::CaptureBuffer> buffer_;
  lang::Ptr<lang::Thread> captureThread_;
  mutable lang::Mutex lists_; // over the three above, against the capture thread
  std::atomic<bool> stopping_;
  unsigned readPosition_; // capture thread only
  unsigned bufferBytes_;
};

} // namespace audio

#endif
