/*
 * Reads the language list or the texts of one language from a text file, in chunked or headerless
 * form. A language has no name at its texts: its position in the list is the index of its group.
 * Both methods start from readHeader, which rewinds the file, so they can be called repeatedly on
 * one VolmFile.
 */
#include "game/TextGroupReader.h"

#include "game/TextGroup.h"
#include "game/VolmFile.h"
#include "io/IOException.h"
#include "lang/Format.h"

namespace game {

namespace {

const unsigned kText = volmId("TEXT");
const unsigned kLanguages = volmId("LDAT");
const unsigned kIds = volmId("LIDS");
const unsigned kGroup = volmId("TXGP");

// count strings; none for a count of 0 or less.
lang::Array<lang::String> readStrings(io::DataInputStream& in, int count) {
  lang::Array<lang::String> strings;
  for (int i = 0; i < count; ++i)
    strings.add(in.readUTF());
  return strings;
}

// One text per id, in id order; a repeated id keeps the later text.
void readTexts(io::DataInputStream& in, const lang::Array<lang::String>& ids, TextGroup& group) {
  lang::Array<lang::String> texts = readStrings(in, ids.size());
  for (int i = 0; i < ids.size(); ++i)
    group.setString(ids[i], texts[i]);
}

} // namespace

lang::Array<lang::String> TextGroupReader::readLanguages(VolmFile& file) {
  io::DataInputStream& in = file.in();
  if (!file.readHeader()) {
    return file.readHeaderless("text file", [&] {
      in.readUnsignedByte();
      in.readInt();
      return readStrings(in, in.readByte());
    });
  }
  lang::Array<lang::String> languages;
  // This only steps into the text chunk, so the nextChunk calls that follow read the chunks nested
  // inside it.
  if (!file.nextChunkOf(kText))
    return languages;
  VolmFile::Chunk chunk;
  while (file.nextChunk(chunk)) {
    if (chunk.id == kLanguages) {
      // Reading the strings uses up the payload, so this branch must not reach the skip below.
      languages = readStrings(in, in.readShort());
      continue;
    }
    file.skip(chunk.size);
  }
  return languages;
}

bool TextGroupReader::readGroup(VolmFile& file, int index, TextGroup& group) {
  io::DataInputStream& in = file.in();
  if (!file.readHeader()) {
    return file.readHeaderless("text file", [&] {
      in.readUnsignedByte();
      // The leading int is the byte length of the language list, which is passed over here.
      file.skip(static_cast<unsigned>(in.readInt()));
      lang::Array<lang::String> ids = readStrings(in, in.readShort());
      // A table of one int per group follows. For index 2, 8 bytes are skipped, the third int is
      // read, and that many bytes from there lie before the texts.
      file.skip(4u * static_cast<unsigned>(index));
      file.skip(static_cast<unsigned>(in.readInt()));
      readTexts(in, ids, group);
      return true;
    });
  }
  if (!file.nextChunkOf(kText))
    return false;
  lang::Array<lang::String> ids;
  int groups = 0;
  VolmFile::Chunk chunk;
  while (file.nextChunk(chunk)) {
    if (chunk.id == kIds) {
      ids = readStrings(in, in.readShort());
      continue;
    }
    if (chunk.id == kGroup) {
      // The texts carry no ids, so the ids have to come first in the file.
      if (ids.size() == 0)
        lang::throwFormatted<io::IOException>("Missing LIDS chunk before TXGP chunk in file {0}",
                                              file.fileName());
      // Counts every group passed and compares before adding, so the first group has index 0.
      if (groups++ == index) {
        readTexts(in, ids, group);
        return true;
      }
    }
    file.skip(chunk.size);
  }
  return false;
}

} // namespace game
