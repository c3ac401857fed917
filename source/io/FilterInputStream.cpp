/*
 * Passes the stream calls on to in_ unchanged, so a derived stream overrides just what it alters,
 * as DataInputStream does to count its position. in_ must not be null.
 */
#include "io/FilterInputStream.h"

namespace io {

int FilterInputStream::read(void* buffer, int size) { return in_->read(buffer, size); }

int FilterInputStream::skip(int count) { return in_->skip(count); }

bool FilterInputStream::setPosition(int offset, int whence) {
  return in_->setPosition(offset, whence);
}

int FilterInputStream::available() { return in_->available(); }

lang::String FilterInputStream::toString() const { return in_->toString(); }

} // namespace io
