#ifndef AUDIO_AUDIOCLIP_H
#define AUDIO_AUDIOCLIP_H

#include "audio/AudioFormat.h"
#include "audio/AudioReader.h"
#include "io/InputStream.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace audio {

class AudioOutput;
class AudioClipCursor;

// A playable sound: a stream and the reader that turns it into PCM bytes.
// It keeps no play position; every read names the cursor to read at, so one
// clip can play in several voices at once. Not locked: clips that are
// playing are read by the output's pump thread only.
class AudioClip : public lang::Object {
public:
  // Streamed clip from a file (loose or in the resource bundle), decoded by
  // the file kind of its name. The output is the one the clip is meant for
  // and is not used.
  AudioClip(AudioOutput* output, const lang::String& name);
  // Clip over a copy of bytes bytes of PCM data in the given format.
  AudioClip(AudioOutput* output, const void* data, int bytes, const AudioFormat& format);
  // Clip over stream (held) decoded as the given file kind.
  AudioClip(io::InputStream* stream, int kind);
  ~AudioClip() override;

  // Reads up to length bytes at cursor's position into destination and
  // advances the cursor by the count. Returns the count: less than length
  // when the data ends within this read, 0 when nothing is left.
  virtual int read(void* destination, int length, AudioClipCursor* cursor);
  virtual int getFormatTag() const;
  virtual int getChannels() const;
  virtual int getSamplesPerSecond() const;
  virtual int getBytesPerSecond() const;
  virtual int getBlockAlign() const;
  virtual int getBitsPerSample() const;
  // Bytes of PCM data, -1 for MP3.
  virtual int getDataLength() const;

  AudioReader* reader() const { return reader_; }

private:
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  lang::Ptr<io::InputStream> stream_;
  lang::Ptr<AudioReader> reader_;
};

} // namespace audio

#endif
