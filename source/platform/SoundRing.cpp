/*
 * Keeps a circular byte buffer that a client locks, edits and unlocks, while read and write reach
 * its bytes directly. A lock copies the range into a staging area and hands out pointers into that
 * copy, so the ring changes only when unlock writes it back. SoundRing has no mutex of its own;
 * RingSoundBuffer guards ring and volume with one, held for a single call and not from a lock to
 * its unlock.
 */
#include "platform/SoundRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

SoundRing::SoundRing(unsigned size, unsigned char fill)
    : size_(size), bytes_(size, fill), staging_(size), open_(false), lockOffset_(0),
      lockBytes1_(0), lockBytes2_(0) {}

// With size 100, offset 80 and 50 bytes, the pieces are 20 and 30 bytes. An offset at or past the
// end is refused, not wrapped.
bool SoundRing::split(unsigned size, unsigned offset, unsigned bytes, unsigned* bytes1,
                      unsigned* bytes2) {
  if (bytes == 0 || bytes > size || offset >= size)
    return false;
  *bytes1 = std::min(bytes, size - offset);
  *bytes2 = bytes - *bytes1;
  return true;
}

bool SoundRing::lock(unsigned offset, unsigned bytes, unsigned char** piece1, unsigned* bytes1,
                     unsigned char** piece2, unsigned* bytes2) {
  *piece1 = *piece2 = nullptr;
  *bytes1 = *bytes2 = 0;
  unsigned n1, n2;
  if (open_ || !split(size_, offset, bytes, &n1, &n2))
    return false;
  open_ = true;
  lockOffset_ = offset;
  lockBytes1_ = n1;
  lockBytes2_ = n2;
  std::memcpy(staging_.data(), bytes_.data() + offset, n1);
  std::memcpy(staging_.data() + n1, bytes_.data(), n2);
  *piece1 = staging_.data();
  *bytes1 = n1;
  if (n2 > 0) {
    *piece2 = staging_.data() + n1;
    *bytes2 = n2;
  }
  return true;
}

bool SoundRing::unlock(const void* piece1, unsigned bytes1, const void* piece2, unsigned bytes2,
                       bool writeBack) {
  // The pointers must be the ones lock gave, with a null second piece where nothing wrapped; a
  // mismatch leaves the lock open.
  if (!open_ || piece1 != staging_.data() ||
      piece2 != (lockBytes2_ > 0 ? staging_.data() + lockBytes1_ : nullptr))
    return false;
  open_ = false;
  if (writeBack) {
    // The min lets a caller write back less than it locked, but never more.
    std::memcpy(bytes_.data() + lockOffset_, staging_.data(), std::min(bytes1, lockBytes1_));
    std::memcpy(bytes_.data(), staging_.data() + lockBytes1_, std::min(bytes2, lockBytes2_));
  }
  return true;
}

void SoundRing::read(unsigned offset, unsigned char* to, unsigned bytes) const {
  offset %= size_;
  while (bytes > 0) {
    // Stops at the ring's end and goes on from 0; asking for more than the ring holds repeats its
    // content.
    unsigned n = std::min(bytes, size_ - offset);
    std::memcpy(to, bytes_.data() + offset, n);
    to += n;
    bytes -= n;
    offset = 0;
  }
}

void SoundRing::write(unsigned offset, const unsigned char* from, unsigned bytes) {
  offset %= size_;
  while (bytes > 0) {
    unsigned n = std::min(bytes, size_ - offset);
    std::memcpy(bytes_.data() + offset, from, n);
    from += n;
    bytes -= n;
    offset = (offset + n) % size_;
  }
}

bool RingSoundBuffer::lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1,
                           void** piece2, unsigned* bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned char *p1, *p2;
  bool ok = ring_.lock(offset, bytes, &p1, bytes1, &p2, bytes2);
  *piece1 = p1;
  *piece2 = p2;
  return ok;
}

void RingSoundBuffer::unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.unlock(piece1, bytes1, piece2, bytes2, true);
}

bool RingSoundBuffer::setVolume(int volume) {
  if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = volume;
  return true;
}

int RingSoundBuffer::getVolume() {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

} // namespace platform
