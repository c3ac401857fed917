/*
 * Reads sound data by byte position, whatever its encoding. The constructor clears the fields and
 * runs the set-up for the kind; read then picks the PCM or the MP3 path by kind_. The position
 * comes with each call, so cursors at different places can take turns on one reader, though they
 * share its stream.
 */
#include "audio/AudioReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

namespace audio {

AudioReader::AudioReader(io::InputStream* stream, int kind) : stream_(stream), kind_(kind) {
  // Set-up may fail halfway, and closeMp3 tests decoder_, so the fields need values first.
  clear();
  switch (kind) {
  case KIND_RAW:
    setUpRaw(AudioFormat());
    break;
  case KIND_WAV:
    setUpWav();
    break;
  case KIND_MP3:
    setUpMp3();
    break;
  default:
    throwUnsupported();
  }
}

AudioReader::AudioReader(io::InputStream* stream, const AudioFormat& format)
    : stream_(stream), kind_(KIND_WAV) {
  clear();
  setUpRaw(format);
}

AudioReader::~AudioReader() {
  // Only an MP3 reader holds a share of the decoder library to give back.
  if (kind_ == KIND_MP3)
    closeMp3();
}

void AudioReader::clear() {
  formatTag_ = 0;
  channels_ = 0;
  samplesPerSecond_ = 0;
  bytesPerSecond_ = 0;
  blockAlign_ = 0;
  bitsPerSample_ = 0;
  dataLength_ = 0;
  dataOffset_ = 0;
  decoder_ = nullptr;
  decodedBytes_ = 0;
}

void AudioReader::setUpRaw(const AudioFormat& format) {
  formatTag_ = 1;
  channels_ = format.channels;
  bitsPerSample_ = format.bitsPerSample;
  samplesPerSecond_ = format.samplesPerSecond;
  // In 64 bits: the record's numbers come from scripts.
  blockAlign_ = static_cast<int>(static_cast<long long>(bitsPerSample_) * channels_ / 8);
  bytesPerSecond_ = static_cast<int>(static_cast<long long>(blockAlign_) * samplesPerSecond_);
  // Everything left in the stream is samples; 16-bit stereo at 44100 Hz has 4-byte blocks and
  // 176400 bytes a second.
  dataLength_ = stream_->available();
  dataOffset_ = 0;
  // From here raw data reads like a WAV whose samples start at offset 0.
  kind_ = KIND_WAV;
}

int AudioReader::read(void* destination, int position, int length) {
  switch (kind_) {
  case KIND_WAV:
    return readPcm(destination, position, length);
  case KIND_MP3:
    return readMp3(destination, position, length);
  default:
    throwUnsupported();
  }
}

int AudioReader::readPcm(void* destination, int position, int length) {
  if (position < 0 || length <= 0 || position >= dataLength_)
    return 0;
  // With 1000 bytes of data, asking for 200 at 900 gives 100. At 1000 the answer is 0, which a
  // voice takes as the end.
  int n = dataLength_ - position;
  if (length < n)
    n = length;
  // Sought every time, as another cursor may have moved the stream.
  if (!stream_->setPosition(dataOffset_ + position, 0))
    return 0;
  return stream_->read(destination, n);
}

void AudioReader::readExactly(void* buffer, int n) {
  if (stream_->read(buffer, n) < n)
    lang::throwFormatted<io::IOException>("Failed to read {0} bytes from {1}", n,
                                          stream_->toString());
}

void AudioReader::skipForward(unsigned n) {
  // A chunk size can exceed int, so it is skipped in steps of at most 2^30. The stream's end stops
  // the loop quietly.
  while (n > 0) {
    int step = n > 0x40000000u ? 0x40000000 : static_cast<int>(n);
    int skipped = stream_->skip(step);
    if (skipped <= 0)
      return;
    n -= static_cast<unsigned>(skipped);
  }
}

// Must not return: read has no value to give after it.
void AudioReader::throwUnsupported() const {
  lang::throwFormatted<io::IOException>("Unsupported audio file format while reading {0}",
                                        stream_->toString());
}

} // namespace audio
