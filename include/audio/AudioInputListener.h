#ifndef AUDIO_AUDIOINPUTLISTENER_H
#define AUDIO_AUDIOINPUTLISTENER_H

#include "audio/AudioFormat.h"

namespace audio {

// Told of captured sound, on the capture thread. The input does not own it.
class AudioInputListener {
public:
  // Every newly captured block, in the input's format.
  virtual void dataCaptured(const void* data, int bytes, const AudioFormat* format) = 0;
  // A recording that has been filled up, just before the input drops it.
  virtual void recordingFinished(const void* data, int bytes, const AudioFormat* format,
                                 int id) = 0;

protected:
  ~AudioInputListener() {}
};

} // namespace audio

#endif
