#ifndef GAME_VOLMFILE_H
#define GAME_VOLMFILE_H

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"
#include "lang/String.h"

namespace game {

// A four-character chunk id as one big-endian number: "SPRT" is 0x53505254.
constexpr unsigned volmId(const char (&id)[5]) {
  return unsigned(static_cast<unsigned char>(id[0])) << 24 |
         unsigned(static_cast<unsigned char>(id[1])) << 16 |
         unsigned(static_cast<unsigned char>(id[2])) << 8 | unsigned(static_cast<unsigned char>(id[3]));
}

// The engine's resource container, held in memory for reading. The chunked
// form is "VOLM", a u32 count of the bytes that follow, then records of a
// four-character id, a u32 payload size and the payload, to the end of the
// data. Anything else is one of the older headerless layouts, read from
// offset 0 by the readers that know one. Every number is big-endian.
//
// Sizes read from the data only ever move forward and are cut to what
// remains, so a record can neither go back nor reach past the end; reads
// that run out throw io::IOException "Unexpected end of file in {0}.".
class VolmFile {
public:
  struct Chunk {
    unsigned id;
    unsigned size;
  };

  // The whole file, read through io::FileInputStream (so packed files too)
  // and closed again before this returns. Throws "Failed to open {0}".
  explicit VolmFile(const lang::String& fileName);
  // A copy of size bytes, named fileName in messages.
  VolmFile(const lang::String& fileName, const void* data, int size);
  VolmFile(const VolmFile&) = delete;
  VolmFile& operator=(const VolmFile&) = delete;

  // Goes back to offset 0 and reads the header. True for the chunked form,
  // positioned at the first record; false for a headerless file, positioned
  // at offset 0 again. Throws io::IOException "Malformed VOLM file: {0}"
  // when the header's count exceeds the bytes behind it.
  bool readHeader();
  // The next record's id and size; false when no bytes remain. Also walks
  // the sub-records inside a "TEXT" payload.
  bool nextChunk(Chunk& chunk);
  // Walks records, skipping other kinds by their size, up to one of kind id
  // with version 1; true with the position behind the version, false at the
  // end. A chunk of that kind with another version is skipped by its size.
  bool nextChunkOf(unsigned id);
  // Moves count bytes on, at most to the end.
  void skip(unsigned count);
  int available() { return bytes_.available(); }

  // Runs read, which reads the headerless layout of kind (such as "sprite
  // sheet") from a file without the header. The io::IOException of a file
  // that does not read that way either becomes "{0} is not a VOLM resource
  // file (it begins with ...), nor a headerless {kind}: {its message}".
  template <class F>
  auto readHeaderless(const char* kind, F read) -> decltype(read());

  // name, stored in the file, relative to the folder of this file.
  lang::String resolve(const lang::String& name) const;
  [[noreturn]] void throwMalformed() const;
  // "Malformed VOLM file: {0}" for a file without the header, followed by
  // what it begins with.
  [[noreturn]] void throwNotVolm() const;

  io::DataInputStream& in() { return in_; }
  const lang::String& fileName() const { return fileName_; }

private:
  [[noreturn]] void throwNotHeaderless(const char* kind, const lang::Throwable& cause) const;
  // What the file begins with (io::fileStart).
  lang::String start() const;

  lang::String fileName_;
  io::ByteArrayInputStream bytes_;
  io::DataInputStream in_;
};

template <class F>
auto VolmFile::readHeaderless(const char* kind, F read) -> decltype(read()) {
  try {
    return read();
  } catch (const io::IOException& e) {
    throwNotHeaderless(kind, e);
  }
}

} // namespace game

#endif
