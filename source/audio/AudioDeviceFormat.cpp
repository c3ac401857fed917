/*
 * Decides which sample formats the devices may be given, and derives their buffer size and wave
 * description. Both device classes run the check first, so the sums below see one or two channels
 * of 8 or 16 bits. A refusal is thrown, not returned.
 */
#include "audio/AudioDeviceFormat.h"

#include "lang/Exception.h"
#include "lang/Format.h"

namespace audio {

static const int kRates[] = {8000,  11025, 12000, 16000, 22050, 24000,
                             32000, 44100, 48000, 64000, 88200, 96000};

static void refuse(const char* what, const char* owner) {
  lang::throwFormatted("Unsupported {0} while creating {1}", what, owner);
}

void checkDeviceFormat(const AudioFormat& format, const char* owner) {
  if (format.channels != 1 && format.channels != 2)
    refuse("count of channels", owner);
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
    refuse("bits per sample", owner);
  for (int rate : kRates)
    if (format.samplesPerSecond == rate)
      return;
  refuse("samples per second", owner);
}

// About 1/20 second, rounded up so that no frame is split at the ring's end: 11025 Hz with 4-byte
// frames gives 2205, then 2208.
unsigned deviceBufferBytes(const AudioFormat& format) {
  unsigned frame = static_cast<unsigned>(format.frameBytes());
  unsigned bytes = static_cast<unsigned>(format.samplesPerSecond) * frame / 20;
  if (bytes % frame != 0)
    bytes += frame - bytes % frame;
  return bytes;
}

platform::WaveFormat deviceWaveFormat(const AudioFormat& format) {
  platform::WaveFormat w;
  w.formatTag = platform::WAVE_FORMAT_PCM;
  w.channels = format.channels;
  w.samplesPerSecond = format.samplesPerSecond;
  // 16-bit stereo gives 4 bytes, and 176400 bytes a second at 44100 Hz.
  w.blockAlign = format.channels * format.bitsPerSample / 8;
  w.averageBytesPerSecond = w.blockAlign * format.samplesPerSecond;
  w.bitsPerSample = format.bitsPerSample;
  return w;
}

} // namespace audio
