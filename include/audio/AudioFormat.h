#ifndef AUDIO_AUDIOFORMAT_H
#define AUDIO_AUDIOFORMAT_H

namespace audio {

// PCM sample format: interleaved channels (left first), 8-bit unsigned
// samples (silence 128) or 16-bit signed little-endian samples (silence 0).
struct AudioFormat {
  int channels;
  int bitsPerSample;
  int samplesPerSecond;

  AudioFormat() : channels(0), bitsPerSample(0), samplesPerSecond(0) {}
  AudioFormat(int channels, int bitsPerSample, int samplesPerSecond)
      : channels(channels), bitsPerSample(bitsPerSample), samplesPerSecond(samplesPerSecond) {}

  // Bytes of one sample frame (all channels).
  int frameBytes() const { return bitsPerSample / 8 * channels; }
};

} // namespace audio

#endif
