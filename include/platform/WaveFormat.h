#ifndef PLATFORM_WAVEFORMAT_H
#define PLATFORM_WAVEFORMAT_H

namespace platform {

// The PCM layout of a sound or capture buffer, as the Windows wave format
// record describes it. Buffers accept only PCM (tag 1) with 1 or 2 channels of
// 8-bit unsigned or 16-bit signed little-endian samples, and a block align and
// byte rate that agree with the rest.
struct WaveFormat {
  int formatTag;
  int channels;
  int samplesPerSecond;
  int averageBytesPerSecond;
  int blockAlign;
  int bitsPerSample;
};

enum { WAVE_FORMAT_PCM = 1 };

// Whether a buffer of that format and size can be made: the format as above,
// and a size of at least one frame and a whole number of frames.
bool isBufferLayout(const WaveFormat& format, unsigned bytes);

} // namespace platform

#endif
