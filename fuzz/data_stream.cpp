// Binary records read through a data stream over a byte-array stream. The
// input is a program: byte 0 is the length n of the operation codes that
// follow, and the bytes after them are the stream's data. Reads that run out
// of data throw io::IOException and the program goes on; the stream's
// position must always stay inside the data and agree with what was consumed.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/Fuzz.h"
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"

namespace {

// The operation codes, with their arguments taken from the following bytes.
class Program {
public:
  Program(const uint8_t* code, int size) : code_(code), size_(size), at_(0) {}
  bool done() const { return at_ >= size_; }
  int byte() { return at_ < size_ ? code_[at_++] : 0; }
  int word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | static_cast<uint32_t>(byte());
    return static_cast<int>(w);
  }

private:
  const uint8_t* code_;
  int size_;
  int at_;
};

void step(Program& program, io::DataInputStream& in) {
  char buffer[256];
  switch (program.byte() % 15) {
  case 0: in.readInt(); break;
  case 1: in.readShort(); break;
  case 2: in.readByte(); break;
  case 3: in.readUnsignedByte(); break;
  case 4: in.readBoolean(); break;
  case 5: in.readFloat(); break;
  case 6: in.readDouble(); break;
  case 7: fuzz::check(in.readUTF().length() <= 32767); break;
  case 8: {
    int size = program.byte() % 64;
    char* text = in.readUTF(buffer, size);
    fuzz::check(text == buffer && std::strlen(text) < static_cast<size_t>(size));
    break;
  }
  case 9: {
    int high = program.byte();
    in.readString(high << 8 | program.byte());
    break;
  }
  case 10: {
    int n = in.read(buffer, program.byte());
    fuzz::check(n >= 0 && n <= 255);
    break;
  }
  case 11: fuzz::check(in.skip(program.word()) >= 0); break;
  case 12: {
    int offset = program.word();
    fuzz::check(in.setPosition(offset, program.byte() % 4));
    break;
  }
  case 13: in.readFully(buffer, program.byte()); break;
  default: {
    char small[8];
    in.readUTF(small, sizeof small);
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size == 0 || size > 1 << 16)
    return 0;
  int codeSize = data[0];
  if (static_cast<size_t>(codeSize) > size - 1)
    codeSize = static_cast<int>(size - 1);
  const uint8_t* payload = data + 1 + codeSize;
  const int payloadSize = static_cast<int>(size - 1 - codeSize);

  io::ByteArrayInputStream bytes(payload, payloadSize);
  io::DataInputStream in(&bytes);
  Program program(data + 1, codeSize);
  while (!program.done()) {
    try {
      step(program, in);
    } catch (const io::IOException&) {
    }
    int left = bytes.available();
    fuzz::check(left >= 0 && left <= payloadSize);
    fuzz::check(in.available() == left);
    fuzz::check(in.position() == payloadSize - left);
  }
  return 0;
}
