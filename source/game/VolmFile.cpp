/*
 * Reads a resource file held in memory as a header followed by chunks of id, size and payload.
 * readHeader comes first and decides between the chunked and the headerless form; nextChunk and
 * nextChunkOf then move forward, and the caller must read or skip each payload before asking for
 * the next chunk.
 */
#include "game/VolmFile.h"

#include "io/FileInputStream.h"
#include "io/FileStart.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"

#include <cstring>

namespace game {

VolmFile::VolmFile(const lang::String& fileName)
    : fileName_(fileName), bytes_(nullptr, 0), in_(&bytes_) {
  bytes_.setName(fileName);
  io::FileInputStream file(fileName);
  int size = file.available();
  bytes_.reset(size, nullptr);
  int got = file.read(bytes_.data(), size);
  // Cuts the buffer to the bytes actually read, which may be fewer than available() announced.
  bytes_.reset(got, nullptr);
}

VolmFile::VolmFile(const lang::String& fileName, const void* data, int size)
    : fileName_(fileName), bytes_(data, size), in_(&bytes_) {
  bytes_.setName(fileName);
}

// Rewinds first, so it may be called again. On true the position is behind the magic and length,
// on false at the start of the data.
bool VolmFile::readHeader() {
  in_.setPosition(0, 0);
  char magic[4];
  // A file shorter than the magic has no header either.
  if (available() < static_cast<int>(sizeof magic))
    return false;
  in_.readFully(magic, sizeof magic);
  if (std::memcmp(magic, "VOLM", sizeof magic) != 0) {
    in_.setPosition(0, 0);
    return false;
  }
  // As unsigned, a negative length becomes huge and is rejected by the same comparison.
  unsigned length = static_cast<unsigned>(in_.readInt());
  if (length > static_cast<unsigned>(available()))
    throwMalformed();
  return true;
}

bool VolmFile::nextChunk(Chunk& chunk) {
  if (available() <= 0)
    return false;
  chunk.id = static_cast<unsigned>(in_.readInt());
  chunk.size = static_cast<unsigned>(in_.readInt());
  return true;
}

// Returns true only for a chunk with the given id and version 1, positioned behind the version;
// others are passed over.
bool VolmFile::nextChunkOf(unsigned id) {
  Chunk chunk;
  while (nextChunk(chunk)) {
    if (chunk.id != id) {
      skip(chunk.size);
      continue;
    }
    if (in_.readShort() == 1)
      return true;
    // The size includes the two version bytes already read: of 10 bytes, 8 remain. The test keeps
    // a size below 2 from wrapping round.
    skip(chunk.size >= 2 ? chunk.size - 2 : 0);
  }
  return false;
}

// A count beyond the end stops at the end, so nextChunk then returns false.
void VolmFile::skip(unsigned count) {
  unsigned left = static_cast<unsigned>(available());
  in_.skip(static_cast<int>(count < left ? count : left));
}

lang::String VolmFile::resolve(const lang::String& name) const {
  io::PathName folder = io::PathName(fileName_).parent();
  return io::PathName(folder.path(), name).path();
}

void VolmFile::throwMalformed() const {
  lang::throwFormatted<io::IOException>("Malformed VOLM file: {0}", fileName_);
}

lang::String VolmFile::start() const {
  return io::fileStart(bytes_.data(), bytes_.size());
}

void VolmFile::throwNotVolm() const {
  lang::throwFormatted<io::IOException>("Malformed VOLM file: {0} (not a VOLM resource file: {1})",
                                        fileName_, start());
}

void VolmFile::throwNotHeaderless(const char* kind, const lang::Throwable& cause) const {
  lang::throwFormatted<io::IOException>("{0} is not a VOLM resource file ({1}), nor a headerless "
                                        "{2}: {3}",
                                        fileName_, start(), kind, cause.getMessageText());
}

} // namespace game
