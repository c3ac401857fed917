/*
 * Decodes big-endian numbers, booleans and strings from another stream. The typed reads all go
 * through readFully, which turns a short read into an IOException instead of a partial value. It
 * calls read, so position_ advances with the bytes taken; skip and setPosition keep it in step as
 * well.
 */
#include "io/DataInputStream.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/UTFConverter.h"

#include <cstdint>
#include <cstring>

namespace io {

namespace {

// Longest run of readString gathered at a time; each run ends at its first 0.
const int kStringChunk = 249;

// a + b in 32 bits, wrapping instead of overflowing.
int wrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

DataInputStream::DataInputStream(InputStream* in) : FilterInputStream(in), position_(0) {}

int DataInputStream::read(void* buffer, int size) {
  int n = FilterInputStream::read(buffer, size);
  position_ = wrappingAdd(position_, n);
  return n;
}

int DataInputStream::skip(int count) {
  int n = FilterInputStream::skip(count);
  position_ = wrappingAdd(position_, n);
  return n;
}

// The inner stream is not asked for its position, so the move is measured as the drop in
// available(): 80 bytes left before and 50 after add 30 to position_. A move backwards makes the
// difference negative.
bool DataInputStream::setPosition(int offset, int whence) {
  int before = available();
  if (!FilterInputStream::setPosition(offset, whence))
    return false;
  position_ = wrappingAdd(position_, before - available());
  return true;
}

// A single read has to deliver everything. When it falls short, the bytes that did arrive are
// already consumed and counted in position_. A size of 0 or less reads nothing.
void DataInputStream::readFully(void* buffer, int size) {
  if (size <= 0)
    return;
  if (read(buffer, size) < size)
    throwIOException(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

bool DataInputStream::readBoolean() { return readByte() != 0; }

signed char DataInputStream::readByte() { return static_cast<signed char>(readUnsignedByte()); }

unsigned char DataInputStream::readUnsignedByte() {
  unsigned char b;
  readFully(&b, 1);
  return b;
}

// Consumes exactly size bytes unless the stream ends first; 300 bytes are read as runs of 249 and
// 51. Bytes behind a 0 are dropped up to the end of their run, and the next run is appended again.
lang::String DataInputStream::readString(int size) {
  lang::String text;
  char chunk[kStringChunk + 1];
  while (size > 0) {
    int n = size < kStringChunk ? size : kStringChunk;
    readFully(chunk, n);
    chunk[n] = 0;
    text.append(chunk);
    size -= n;
  }
  return text;
}

// size may be at most 4, the room in bytes. The bytes 01 02 give 1 and then 1 << 8 | 2, which is
// 258.
unsigned DataInputStream::readBigEndian(int size) {
  unsigned char bytes[4];
  readFully(bytes, size);
  unsigned value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | bytes[i];
  return value;
}

double DataInputStream::readDouble() {
  // The high half is read in a statement of its own, because it comes first in the stream.
  uint64_t high = readBigEndian(4);
  uint64_t bits = high << 32 | readBigEndian(4);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float DataInputStream::readFloat() {
  uint32_t bits = readBigEndian(4);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int DataInputStream::readInt() { return static_cast<int32_t>(readBigEndian(4)); }

short DataInputStream::readShort() { return static_cast<int16_t>(readBigEndian(2)); }

int DataInputStream::readUTFLength() {
  // The length is a signed 16-bit number, so 0x8000 and above turn negative and are refused; 32767
  // is the longest text.
  int n = readShort();
  if (n < 0)
    throwIOException(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
  return n;
}

char* DataInputStream::readUTF(char* buffer, int bufferSize) {
  int n = readUTFLength();
  // A length equal to bufferSize is refused too, as the closing 0 needs a byte: a buffer of 16
  // takes 15 bytes of text.
  if (n >= bufferSize)
    throwIOException(IOException(
        lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", bufferSize, toString())));
  readFully(buffer, n);
  buffer[n] = 0;
  return buffer;
}

lang::String DataInputStream::readUTF() {
  int n = readUTFLength();
  if (n == 0)
    return lang::String();
  scratch_.resize(n + 1, 0);
  readFully(scratch_.data(), n);
  scratch_[n] = 0;
  return lang::String(scratch_.data(), n, lang::UTFConverter(lang::UTFConverter::UTF8));
}

} // namespace io
