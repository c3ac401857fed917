#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include "io/DataInput.h"
#include "io/FilterInputStream.h"
#include "lang/Array.h"

namespace io {

// Big-endian typed reads and length-prefixed strings over another input
// stream, which it neither owns nor closes. Messages name the wrapped stream.
class DataInputStream : public FilterInputStream, public DataInput {
public:
  explicit DataInputStream(InputStream* in);

  int read(void* buffer, int size) override;
  int skip(int count) override;
  // The position follows the wrapped stream's actual move, also when that
  // stream cuts the request to its data.
  bool setPosition(int offset, int whence) override;

  void readFully(void* buffer, int size) override;
  bool readBoolean() override;
  signed char readByte() override;
  unsigned char readUnsignedByte() override;
  lang::String readString(int size) override;
  double readDouble() override;
  float readFloat() override;
  int readInt() override;
  short readShort() override;
  char* readUTF(char* buffer, int bufferSize) override;
  lang::String readUTF() override;

  // Bytes consumed through this stream since it was made.
  int position() const { return position_; }

private:
  // The byte count in front of a string; negative counts are refused.
  int readUTFLength();
  unsigned readBigEndian(int size);

  int position_;
  lang::Array<char> scratch_;
};

} // namespace io

#endif
