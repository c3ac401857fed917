/*
 * Serves reads from its own copy of a block of memory. position_ stays between 0 and the size:
 * reset zeroes it, skip stops at the end and setPosition clamps its target. read depends on this,
 * as it lets skip choose the count and then copies the bytes just passed.
 */
#include "io/ByteArrayInputStream.h"

#include <cstring>

namespace io {

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) : position_(0) {
  reset(size, data);
}

void ByteArrayInputStream::reset(int size, const void* data) {
  if (size < 0)
    size = 0;
  bytes_.resize(size, 0);
  if (data && size > 0)
    std::memcpy(bytes_.data(), data, static_cast<size_t>(size));
  position_ = 0;
}

int ByteArrayInputStream::read(void* buffer, int size) {
  int n = skip(size);
  // skip has already moved position_, so the source lies n back: a read of 4 at 10 leaves
  // position_ at 14 and copies from 10.
  if (n > 0)
    std::memcpy(buffer, bytes_.data() + position_ - n, static_cast<size_t>(n));
  return n;
}

int ByteArrayInputStream::skip(int count) {
  int left = bytes_.size() - position_;
  int n = count < 0 ? 0 : count < left ? count : left;
  position_ += n;
  return n;
}

bool ByteArrayInputStream::setPosition(int offset, int whence) {
  long long base;
  switch (whence) {
  case 0:
    base = 0;
    break;
  case 1:
    base = position_;
    break;
  case 2:
    base = bytes_.size();
    break;
  default:
    return true;
  }
  // Summed in long long so that base + offset can't overflow. In a 100-byte stream, 20 past the
  // end gives 120, which is clamped to 100.
  long long target = base + offset;
  position_ = static_cast<int>(target < 0 ? 0 : target > bytes_.size() ? bytes_.size() : target);
  return true;
}

int ByteArrayInputStream::available() { return bytes_.size() - position_; }

lang::String ByteArrayInputStream::toString() const {
  return name_.empty() ? lang::String("ByteArrayInputStream") : name_;
}

} // namespace io
