#ifndef AUDIO_AUDIODEVICEFORMAT_H
#define AUDIO_AUDIODEVICEFORMAT_H

#include "audio/AudioFormat.h"
#include "platform/WaveFormat.h"

namespace audio {

// The formats that the output and the input accept: 1 or 2 channels, 8 or 16
// bits, and one of twelve rates from 8000 to 96000 Hz. Checked in that order;
// throws lang::Exception "Unsupported count of channels while creating
// <owner>", "Unsupported bits per sample while creating <owner>" or
// "Unsupported samples per second while creating <owner>".
void checkDeviceFormat(const AudioFormat& format, const char* owner);

// Bytes of a device buffer of 1/20 s (50 ms) in that (checked) format,
// rounded up to whole frames.
unsigned deviceBufferBytes(const AudioFormat& format);

// The PCM description of that (checked) format.
platform::WaveFormat deviceWaveFormat(const AudioFormat& format);

} // namespace audio

#endif
