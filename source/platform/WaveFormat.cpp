/*
 * Accepts only 8 or 16 bit PCM, mono or stereo, with consistent derived fields and a whole,
 * nonzero number of frames.
 */
#include "platform/WaveFormat.h"

namespace platform {

bool isBufferLayout(const WaveFormat& f, unsigned bytes) {
  if (f.formatTag != WAVE_FORMAT_PCM || (f.channels != 1 && f.channels != 2) ||
      (f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.samplesPerSecond <= 0)
    return false;
  int frame = f.channels * f.bitsPerSample / 8;
  // 16-bit stereo at 44100 gives 4 and 176400.
  if (f.blockAlign != frame || static_cast<long long>(f.averageBytesPerSecond) !=
                                static_cast<long long>(frame) * f.samplesPerSecond)
    return false;
  return bytes >= static_cast<unsigned>(frame) && bytes % frame == 0;
}

} // namespace platform
