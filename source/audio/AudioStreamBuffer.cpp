/*
 * A ring of clip bytes between the clip and a voice. fill adds at writePos_ and read takes from
 * readPos_, filling on demand when too little is there. Under mutex_, buffered_ tells a full ring
 * from an empty one, as the two positions are equal in both cases.
 */
#include "audio/AudioStreamBuffer.h"

#include "lang/MutexLock.h"

#include <cstring>

namespace audio {

AudioStreamBuffer::AudioStreamBuffer(AudioClip* clip, AudioClipCursor* cursor, int size)
    : size_(size > 0 ? size : 1), buffered_(0), readPos_(0), writePos_(0), end_(false),
      cursor_(cursor), clip_(clip) {
  ring_.resize(size_);
}

void AudioStreamBuffer::fill() {
  lang::MutexLock lock(&mutex_);
  int room = size_ - buffered_;
  // Up to the ring's end, then from its start.
  while (room > 0) {
    // A ring of 8 holding 2 bytes with writePos_ 6 takes 2, then 4 from the start.
    int piece = size_ - writePos_ < room ? size_ - writePos_ : room;
    int n = clip_->read(ring_.data() + writePos_, piece, cursor_);
    if (n < 0)
      n = 0;
    writePos_ = (writePos_ + n) % size_;
    buffered_ += n;
    room -= n;
    if (n < piece) {
      end_ = true;
      break;
    }
  }
}

// n must not exceed size_, or the loop would wait for bytes that cannot fit; read cuts its pieces
// accordingly.
int AudioStreamBuffer::readChunk(void* destination, int n) {
  if (n <= 0)
    return 0;
  for (;;) {
    {
      lang::MutexLock lock(&mutex_);
      if (buffered_ >= n || end_)
        break;
    }
    // Called with the lock released, because fill takes it itself.
    fill();
  }
  lang::MutexLock lock(&mutex_);
  int count = buffered_ < n ? buffered_ : n;
  char* out = static_cast<char*>(destination);
  int first = size_ - readPos_ < count ? size_ - readPos_ : count;
  std::memcpy(out, ring_.data() + readPos_, static_cast<size_t>(first));
  std::memcpy(out + first, ring_.data(), static_cast<size_t>(count - first));
  readPos_ = (readPos_ + count) % size_;
  buffered_ -= count;
  return count;
}

int AudioStreamBuffer::read(void* destination, int length) {
  char* out = static_cast<char*>(destination);
  int total = 0;
  while (total < length) {
    int piece = length - total < size_ ? length - total : size_;
    int n = readChunk(out + total, piece);
    total += n;
    if (n < piece)
      break;
  }
  lang::MutexLock lock(&mutex_);
  // Lets the next read try the clip again, which a looping voice needs after its rewind.
  end_ = false;
  return total;
}

int AudioStreamBuffer::buffered() const {
  lang::MutexLock lock(&mutex_);
  return buffered_;
}

bool AudioStreamBuffer::ended() const {
  lang::MutexLock lock(&mutex_);
  return end_;
}

} // namespace audio
