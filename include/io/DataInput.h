#ifndef IO_DATAINPUT_H
#define IO_DATAINPUT_H

#include "lang/String.h"

namespace io {

// Typed reads of big-endian binary data. Every read that finds fewer bytes
// than it needs throws io::IOException "Unexpected end of file in {0}.".
class DataInput {
public:
  virtual ~DataInput() {}

  virtual int skip(int count) = 0;
  virtual int read(void* buffer, int size) = 0;
  // Exactly size bytes, or io::IOException.
  virtual void readFully(void* buffer, int size) = 0;
  // One byte, true when non-zero.
  virtual bool readBoolean() = 0;
  virtual signed char readByte() = 0;
  virtual unsigned char readUnsignedByte() = 0;
  // size bytes as text: each run of up to 249 bytes ends at its first 0 byte.
  virtual lang::String readString(int size) = 0;
  virtual double readDouble() = 0;
  virtual float readFloat() = 0;
  virtual int readInt() = 0;
  virtual short readShort() = 0;
  // A 16-bit signed byte count and that many bytes copied raw into buffer,
  // 0-terminated; the count must be below bufferSize. Returns buffer.
  virtual char* readUTF(char* buffer, int bufferSize) = 0;
  // A 16-bit signed byte count and that many bytes of UTF-8; bytes that do
  // not decode are dropped.
  virtual lang::String readUTF() = 0;
};

} // namespace io

#endif
