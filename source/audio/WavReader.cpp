// RIFF/WAVE set-up of audio::AudioReader.
#include "audio/AudioReader.h"

#include "io/DataCorruptedException.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstring>

namespace audio {

namespace {

const int FMT_BUFFER = 128; // bytes of a "fmt " chunk that are kept
const int FMT_MINIMUM = 16; // bytes that hold the PCM fields

unsigned u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

unsigned u32(const unsigned char* p) {
  // The top byte is made unsigned first, since shifting 0x80 or more by 24 would overflow an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

bool isId(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

} // namespace

// Walks the chunks in file order, keeps the fields of "fmt " and stops at "data", skipping other
// kinds. If no data chunk turns up, dataLength_ stays 0 and every read gives nothing.
void AudioReader::setUpWav() {
  // Taken before anything is read, so that the data offset can be worked out below.
  const int start = stream_->available();
  unsigned char header[12];
  readExactly(header, sizeof(header));
  if (!isId(header, "RIFF") || !isId(header + 8, "WAVE"))
    lang::throwFormatted("Only RIFF/WAVE sounds are currently supported: {0}", stream_->toString());

  bool formatSeen = false;
  while (stream_->available() > 0) {
    unsigned char chunk[8];
    readExactly(chunk, sizeof(chunk));
    const unsigned size = u32(chunk + 4);
    if (isId(chunk, "fmt ")) {
      if (size < static_cast<unsigned>(FMT_MINIMUM))
        lang::throwFormatted<io::DataCorruptedException>("Invalid fmt chunk of {0} bytes in {1}",
                                                         size, stream_->toString());
      unsigned char fmt[FMT_BUFFER];
      const int kept = size < static_cast<unsigned>(FMT_BUFFER) ? static_cast<int>(size) : FMT_BUFFER;
      readExactly(fmt, kept);
      // The rest must be skipped to reach the next chunk: of 200 bytes, 128 are kept and 72
      // skipped.
      skipForward(size - static_cast<unsigned>(kept));
      formatTag_ = static_cast<int>(u16(fmt));
      if (formatTag_ != 1)
        lang::throwFormatted("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x} in {1}",
                             formatTag_, stream_->toString());
      channels_ = static_cast<int>(u16(fmt + 2));
      samplesPerSecond_ = static_cast<int>(u32(fmt + 4));
      bytesPerSecond_ = static_cast<int>(u32(fmt + 8));
      blockAlign_ = static_cast<int>(u16(fmt + 12));
      bitsPerSample_ = static_cast<int>(u16(fmt + 14));
      formatSeen = true;
    } else if (isId(chunk, "data")) {
      if (!formatSeen)
        lang::throwFormatted("Missing fmt chunk before data chunk in wav file {0}",
                             stream_->toString());
      // Streamed files often give 0xFFFFFFFF or a size past the end: only
      // the bytes present are data.
      const int present = stream_->available();
      // Compared as unsigned: 0xFFFFFFFF with 1000 bytes present gives 1000.
      dataLength_ = size < static_cast<unsigned>(present) ? static_cast<int>(size) : present;
      // What has been consumed so far: 1044 bytes at the start and 1000 now put the data at 44.
      // readPcm adds its position to this.
      dataOffset_ = start - present;
      return;
    } else {
      skipForward(size);
    }
    // RIFF pads odd chunks to an even length without counting the pad byte, so 5 bytes take up 6.
    // Without this the next id would be read one byte off.
    if (size & 1)
      skipForward(1);
  }
}

} // namespace audio
