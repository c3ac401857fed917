#ifndef GAME_TEXTGROUP_H
#define GAME_TEXTGROUP_H

#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace game {

// The texts of one language, by text id (UTF-8).
class TextGroup : public lang::Object {
public:
  using Table = lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String>>;

  TextGroup() {}

  // The text of id. An id without a text is first given itself as its text,
  // so a missing text reads as its id and the group keeps that entry. The
  // reference lasts while the group lives and gains no entry.
  lang::String& getString(const lang::String& id);
  // Sets the text of id, replacing an earlier one.
  void setString(const lang::String& id, const lang::String& text) { texts_.put(id, text); }

  const Table& texts() const { return texts_; }

private:
  Table texts_;
};

} // namespace game

#endif
