#ifndef AUDIO_AUDIOINPUT_H
#define AUDIO_AUDIOINPUT_H

#include "audio/AudioFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio {

class AudioInputImpl;

// Sound capture from the default recording device (audio::AudioInputImpl
// does the work; listeners and recordings are reached through impl()).
class AudioInput : public lang::Object {
public:
  // Throws lang::Exception when the format or the device is refused.
  explicit AudioInput(const AudioFormat& format);
  ~AudioInput() override;

  // True when the device accepted.
  bool start();
  void stop();

  AudioInputImpl* impl() const { return impl_; }

private:
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;

  lang::Ptr<AudioInputImpl> impl_;
};

} // namespace audio

#endif
