#ifndef GAME_TEXTGROUPSET_H
#define GAME_TEXTGROUPSET_H

#include "game/TextGroup.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game {

// The localised texts of one resource file: the file's languages, and one
// text group per loaded language. Every load reads the file again. The
// language name "ALL" stands for every language of the file. Language
// names are compared byte for byte.
//
// A load or language read that fails leaves the set as it was, so a caller
// that replaces a set can read the new one's languages before storing it
// and keep the old one when that fails.
class TextGroupSet : public lang::Object {
public:
  // No languages and no groups; reads nothing.
  explicit TextGroupSet(const lang::String& fileName);

  // Reads the language list of the file (io::IOException on a missing,
  // malformed or truncated file).
  void readLanguages();
  // Loads the texts of language (replacing its loaded group) and returns the
  // group; "ALL" loads every language and returns the first one's group, or
  // null when the file has none. A listed language that the file holds no
  // texts for gives null and stores nothing. A language not in the list
  // throws lang::Exception "Trying to load TextGroup for language not
  // present in data file. Language: \"{0}\"".
  TextGroup* loadTextGroup(const lang::String& language);
  // Drops the group of a listed language (nothing when it is not loaded);
  // "ALL" drops every group. An unlisted language throws lang::Exception
  // "Trying to release TextGroup for language not present in data file. Language: \"{0}\"".
  void releaseTextGroup(const lang::String& language);
  // The loaded group of language; lang::Exception "Trying to get TextGroup
  // for language which is not loaded. Language: \"{0}\"" for a listed one
  // that is not loaded, "Trying to get TextGroup for language not present in
  // data file. Language: \"{0}\"" for an unlisted one.
  TextGroup* getTextGroup(const lang::String& language) const;

  const lang::Array<lang::String>& languages() const { return languages_; }
  const lang::String& fileName() const { return fileName_; }

private:
  using Groups = lang::Hashtable<lang::String, lang::Ptr<TextGroup>, lang::Hash<lang::String>>;

  lang::Array<lang::String> languages_;
  Groups groups_;
  lang::String fileName_;
};

} // namespace game

#endif
