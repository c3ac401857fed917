/*
 * Holds the texts of one file by language. readLanguages has to run first, since loading and
 * releasing check names against its list and find a group by its place there. Each load opens the
 * file again, and getTextGroup reads only what was loaded.
 */
#include "game/TextGroupSet.h"

#include "game/TextGroupReader.h"
#include "game/VolmFile.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace game {

namespace {

const char kAll[] = "ALL";

[[noreturn]] void throwLanguage(const char* pattern, const lang::String& language) {
  lang::throwFormatted(pattern, language);
}

// The texts of the language at index (the first listed of that name) from
// file; null when the file holds none for it.
lang::Ptr<TextGroup> readGroup(VolmFile& file, int index) {
  lang::Ptr<TextGroup> group = new TextGroup();
  if (!TextGroupReader::readGroup(file, index, *group))
    return nullptr;
  return group;
}

} // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : fileName_(fileName) {}

void TextGroupSet::readLanguages() {
  VolmFile file(fileName_);
  languages_ = TextGroupReader::readLanguages(file);
}

// Loads one language, or every listed one for "ALL", and returns its group, for "ALL" the one
// stored for the first language. An unlisted language throws; "ALL" with an empty list returns
// null.
TextGroup* TextGroupSet::loadTextGroup(const lang::String& language) {
  if (language == kAll) {
    if (languages_.size() == 0)
      return nullptr;
    // Every group is read before any is stored, so a failure stores none.
    VolmFile file(fileName_);
    lang::Array<lang::Ptr<TextGroup>> loaded;
    // One VolmFile serves all the reads, as each starts over at the beginning of the file.
    for (const lang::String& name : languages_)
      loaded.add(readGroup(file, languages_.indexOf(name)));
    for (int i = 0; i < languages_.size(); ++i) {
      if (loaded[i])
        groups_.put(languages_[i], loaded[i]);
    }
    return groups_.get(languages_[0]);
  }
  int index = languages_.indexOf(language);
  if (index < 0)
    throwLanguage(
        "Trying to load TextGroup for language not present in data file. Language: \"{0}\"",
        language);
  VolmFile file(fileName_);
  lang::Ptr<TextGroup> group = readGroup(file, index);
  // If the file holds no group for the language, null is returned and a group loaded earlier
  // stays.
  if (group)
    groups_.put(language, group);
  return group;
}

// Releasing a listed language that isn't loaded does nothing, which loadLocale relies on.
void TextGroupSet::releaseTextGroup(const lang::String& language) {
  if (language == kAll) {
    groups_.clear();
    return;
  }
  if (languages_.indexOf(language) < 0)
    throwLanguage(
        "Trying to release TextGroup for language not present in data file. Language: \"{0}\"",
        language);
  groups_.remove(language);
}

// Does not return null: a missing group throws, with separate messages for a language that is
// listed but not loaded and one the file doesn't have.
TextGroup* TextGroupSet::getTextGroup(const lang::String& language) const {
  if (TextGroup* group = groups_.get(language))
    return group;
  if (languages_.indexOf(language) >= 0)
    throwLanguage("Trying to get TextGroup for language which is not loaded. Language: \"{0}\"",
                  language);
  throwLanguage("Trying to get TextGroup for language not present in data file. Language: \"{0}\"",
                language);
}

} // namespace game
