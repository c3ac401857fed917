// MP3 set-up and decoding of audio::AudioReader, over libmpg123's feed
// interface: input goes to the decoder in chunks of FEED_BYTES.
#include "audio/AudioReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/Mutex.h"
#include "lang/MutexLock.h"

#include <mpg123.h>

#include <climits>
#include <cstdio>

namespace audio {

namespace {

const int FEED_BYTES = 2048;

// Readers that hold libmpg123 initialised. Readers may be destroyed on the
// pump thread, so the count is locked.
int openReaders = 0;

lang::Mutex& libraryMutex() {
  static lang::Mutex mutex;
  return mutex;
}

} // namespace

void AudioReader::setUpMp3() {
  {
    lang::MutexLock lock(&libraryMutex());
    if (openReaders == 0 && mpg123_init() != MPG123_OK)
      lang::throwFormatted<io::IOException>("Failed to initialize MPG123 while reading {0}",
                                            stream_->toString());
    ++openReaders;
  }
  // From here on the destructor will not run if set-up fails: undo by hand.
  try {
    int error = MPG123_OK;
    decoder_ = mpg123_new(nullptr, &error);
    if (!decoder_ || error != MPG123_OK)
      lang::throwFormatted<io::IOException>("Failed to allocate MPG123 while reading {0}",
                                            stream_->toString());
    // Its notes about damaged input would go to standard error; the answers
    // of the decode calls say all that matters.
    mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open_feed(decoder_) != MPG123_OK)
      lang::throwFormatted<io::IOException>("Failed to open MPG123 feed while reading {0}",
                                            stream_->toString());
    if (!findMp3Format())
      lang::throwFormatted<io::IOException>("Failed to read MP3 header while reading {0}",
                                            stream_->toString());

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(decoder_, &rate, &channels, &encoding);
    samplesPerSecond_ = static_cast<int>(rate);
    channels_ = channels;
    if ((encoding & MPG123_ENC_8) == MPG123_ENC_8)
      bitsPerSample_ = 8;
    else if (encoding & MPG123_ENC_16)
      bitsPerSample_ = 16;
    else if (encoding & MPG123_ENC_32)
      bitsPerSample_ = 32;
    else
      lang::throwFormatted<io::IOException>("Invalid bits per sample while reading {0}",
                                            stream_->toString());
    dataLength_ = -1;
  } catch (...) {
    closeMp3();
    throw;
  }
}

bool AudioReader::findMp3Format() {
  decodedBytes_ = 0;
  unsigned char input[FEED_BYTES];
  for (;;) {
    int n = stream_->read(input, FEED_BYTES);
    if (n <= 0)
      return false;
    size_t done = 0;
    int answer = mpg123_decode(decoder_, input, static_cast<size_t>(n), nullptr, 0, &done);
    // A decoder opened anew on the same stream knows its format already
    // and answers MPG123_OK instead.
    if (answer == MPG123_NEW_FORMAT || answer == MPG123_OK)
      return true;
    if (answer != MPG123_NEED_MORE)
      return false;
  }
}

void AudioReader::closeMp3() {
  if (decoder_) {
    mpg123_delete(decoder_);
    decoder_ = nullptr;
  }
  lang::MutexLock lock(&libraryMutex());
  if (--openReaders == 0)
    mpg123_exit();
}

// Back to the start the feed is opened anew, which decodes exactly as the
// first time. Elsewhere libmpg123 seeks: it lands on the sample frame asked
// for (its answer may name an earlier one while it skips the rest itself),
// and the bytes up to position within that frame are decoded and dropped.
bool AudioReader::seekMp3(int position) {
  if (position == 0)
    return stream_->setPosition(0, 0) && mpg123_open_feed(decoder_) == MPG123_OK && findMp3Format();
  const int frame = bitsPerSample_ / 8 * channels_;
  const off_t target = position / frame;
  off_t inputOffset = 0;
  off_t at = mpg123_feedseek(decoder_, target, SEEK_SET, &inputOffset);
  // Every round feeds new input, so the stream's end bounds the search.
  unsigned char buffer[FEED_BYTES];
  while (at == MPG123_NEED_MORE) {
    int n = stream_->read(buffer, FEED_BYTES);
    if (n <= 0 || mpg123_feed(decoder_, buffer, static_cast<size_t>(n)) != MPG123_OK)
      return false;
    at = mpg123_feedseek(decoder_, target, SEEK_SET, &inputOffset);
  }
  if (at < 0 || !stream_->setPosition(static_cast<int>(inputOffset), 0))
    return false;
  decodedBytes_ = static_cast<long long>(target) * frame;
  while (decodedBytes_ < position) {
    long long gap = position - decodedBytes_;
    if (decodeMp3(buffer, gap < FEED_BYTES ? static_cast<int>(gap) : FEED_BYTES) <= 0)
      return false;
  }
  return true;
}

int AudioReader::decodeMp3(unsigned char* destination, int length) {
  size_t done = 0;
  int answer = mpg123_decode(decoder_, nullptr, 0, destination, static_cast<size_t>(length), &done);
  int total = static_cast<int>(done);
  unsigned char input[FEED_BYTES];
  while (answer == MPG123_NEED_MORE && total < length) {
    int n = stream_->read(input, FEED_BYTES);
    if (n <= 0)
      break;
    answer = mpg123_decode(decoder_, input, static_cast<size_t>(n), destination + total,
                           static_cast<size_t>(length - total), &done);
    total += static_cast<int>(done);
  }
  decodedBytes_ += total;
  return total;
}

int AudioReader::readMp3(void* destination, int position, int length) {
  const int frame = bitsPerSample_ / 8 * channels_;
  if (frame <= 0 || position < 0 || length <= 0)
    return 0;
  if (length > INT_MAX - position)
    length = INT_MAX - position; // cursors count bytes in 32 bits
  // Sequential reads go on where the decoder is; anything else seeks.
  if (position != decodedBytes_ && !seekMp3(position))
    return 0;
  return decodeMp3(static_cast<unsigned char*>(destination), length);
}

} // namespace audio
