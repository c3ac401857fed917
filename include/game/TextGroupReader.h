#ifndef GAME_TEXTGROUPREADER_H
#define GAME_TEXTGROUPREADER_H

#include "lang/Array.h"
#include "lang/String.h"

namespace game {

class TextGroup;
class VolmFile;

// Reads the localised texts of a resource file. Chunked form: the first
// "TEXT" chunk of version 1 holds sub-records to the end of the file: "LDAT"
// (s16 count, that many language names), "LIDS" (s16 count, that many text
// ids) and one "TXGP" per language in language order (one text per id of the
// "LIDS" before it); other sub-records are passed over by their size.
//
// Headerless form: one byte that is not read, the u32 size of the language
// block, the block itself (s8 count, that many names), an s16 count of ids
// and the ids, one u32 offset per language, and the text blocks: those of
// language k start offset k bytes behind the end of offset entry k.
//
// Counts of 0 or less hold nothing.
class TextGroupReader {
public:
  // The file's language names in file order (a later "LDAT" replaces an
  // earlier one). A file may list languages that it holds no texts for.
  static lang::Array<lang::String> readLanguages(VolmFile& file);

  // Sets the texts of language number index into group. False when the file
  // holds no texts for it (group unchanged). Throws io::IOException "Missing
  // LIDS chunk before TXGP chunk in file {0}" for a "TXGP" met while no ids
  // have been read.
  static bool readGroup(VolmFile& file, int index, TextGroup& group);
};

} // namespace game

#endif
