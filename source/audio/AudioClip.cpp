/*
 * Joins a stream, from a file or from bytes in memory, to the AudioReader that decodes it. The
 * clip itself keeps no play position: read takes it from the caller's cursor and moves it on, so
 * several voices can share one clip. The getters pass on what the reader found at set-up.
 */
#include "audio/AudioClip.h"

#include "audio/AudioClipCursor.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "io/FileType.h"

namespace audio {

AudioClip::AudioClip(AudioOutput*, const lang::String& name)
    : AudioClip(new io::FileInputStream(name), io::getFileType(name)) {}

AudioClip::AudioClip(AudioOutput*, const void* data, int bytes, const AudioFormat& format)
    : stream_(new io::ByteArrayInputStream(data, bytes)) {
  reader_ = new AudioReader(stream_, format);
}

AudioClip::AudioClip(io::InputStream* stream, int kind) : stream_(stream) {
  reader_ = new AudioReader(stream_, kind);
}

AudioClip::~AudioClip() {
  // The reader works on the stream's plain pointer, so it must go first.
  reader_.reset();
  stream_.reset();
}

int AudioClip::read(void* destination, int length, AudioClipCursor* cursor) {
  int n = reader_->read(destination, cursor->position, length);
  cursor->position += n;
  return n;
}

int AudioClip::getFormatTag() const { return reader_->getFormatTag(); }
int AudioClip::getChannels() const { return reader_->getChannels(); }
int AudioClip::getSamplesPerSecond() const { return reader_->getSamplesPerSecond(); }
int AudioClip::getBytesPerSecond() const { return reader_->getBytesPerSecond(); }
int AudioClip::getBlockAlign() const { return reader_->getBlockAlign(); }
int AudioClip::getBitsPerSample() const { return reader_->getBitsPerSample(); }
// For MP3 this is -1, as set-up does not learn the length.
int AudioClip::getDataLength() const { return reader_->getDataLength(); }

} // namespace audio
