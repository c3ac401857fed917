#ifndef AUDIO_AUDIOREADER_H
#define AUDIO_AUDIOREADER_H

#include "audio/AudioFormat.h"
#include "lang/Object.h"

struct mpg123_handle_struct;

namespace io {
class InputStream;
}

namespace audio {

// Turns a stream into PCM bytes at any byte position: RIFF/WAVE with PCM
// data, headerless PCM of a given format, or MP3 decoded on demand.
// Not locked: one thread reads a reader at a time.
class AudioReader : public lang::Object {
public:
  // File kinds that select the decoder (those of io::getFileType).
  enum Kind { KIND_RAW = 0, KIND_WAV = 13, KIND_MP3 = 14 };

  // Reader over stream (not owned; it must outlive the reader) of a file
  // kind: KIND_RAW takes the whole stream as PCM of an all-zero format.
  // Throws io::IOException for other kinds and for malformed input.
  AudioReader(io::InputStream* stream, int kind);
  // Headerless PCM of the given format; the whole stream is data.
  AudioReader(io::InputStream* stream, const AudioFormat& format);
  ~AudioReader() override;

  // Copies up to length bytes of PCM data starting at byte position into
  // destination; returns the count, 0 at the end of the data.
  int read(void* destination, int position, int length);

  int getKind() const { return kind_; }
  int getFormatTag() const { return formatTag_; }
  int getChannels() const { return channels_; }
  int getSamplesPerSecond() const { return samplesPerSecond_; }
  int getBytesPerSecond() const { return bytesPerSecond_; }
  int getBlockAlign() const { return blockAlign_; }
  int getBitsPerSample() const { return bitsPerSample_; }
  // Bytes of PCM data; -1 for MP3 (unknown).
  int getDataLength() const { return dataLength_; }
  // Stream offset of the first PCM byte.
  int getDataOffset() const { return dataOffset_; }

private:
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  void clear();
  void setUpRaw(const AudioFormat& format);
  void setUpWav();
  void setUpMp3();
  void closeMp3();
  // Reads n bytes; fewer throw io::IOException.
  void readExactly(void* buffer, int n);
  // Skips n bytes forward, fewer at the end of the stream.
  void skipForward(unsigned n);
  int readPcm(void* destination, int position, int length);
  int readMp3(void* destination, int position, int length);
  // Feeds the newly opened decoder from the stream until it knows the
  // format; false when the stream ends first or holds no MP3 stream.
  bool findMp3Format();
  // Decodes up to length bytes at the decoder's place, feeding it input.
  int decodeMp3(unsigned char* destination, int length);
  // Moves the decoder (and the stream behind it) to byte position of the
  // decoded data; false when the stream ends first or the decoder fails.
  bool seekMp3(int position);
  [[noreturn]] void throwUnsupported() const;

  io::InputStream* stream_;
  int kind_;
  int formatTag_;
  int channels_;
  int samplesPerSecond_;
  int bytesPerSecond_;
  int blockAlign_;
  int bitsPerSample_;
  int dataLength_;
  int dataOffset_;
  mpg123_handle_struct* decoder_; // MP3 only
  long long decodedBytes_;        // MP3: byte position of the decoder's output
};

} // namespace audio

#endif
