/*
 * Finds texts by id; an unknown id is stored as its own text.
 */
#include "game/TextGroup.h"

namespace game {

lang::String& TextGroup::getString(const lang::String& id) {
  if (!texts_.containsKey(id))
    texts_.put(id, id);
  return texts_[id];
}

} // namespace game
