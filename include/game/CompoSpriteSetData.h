#ifndef GAME_COMPOSPRITESETDATA_H
#define GAME_COMPOSPRITESETDATA_H

#include "lang/Array.h"
#include "lang/String.h"

namespace game {

class VolmFile;

// One part of a composite: a sprite by its name in the global sprite name
// space and where the sprite's pivot lies in the composite, in pixels.
struct CompoPartRecord {
  lang::String sprite;
  short x = 0;
  short y = 0;

  bool operator==(const CompoPartRecord& o) const {
    return sprite == o.sprite && x == o.x && y == o.y;
  }
};

struct CompoSpriteRecord {
  lang::String name;
  lang::Array<CompoPartRecord> parts; // in file order
};

// The content of a composite-sprite-set file: the composites of every "COMP"
// chunk of version 1, in file order (a later one of the same name is kept
// too; whoever stores them by name lets it replace the earlier). There is no
// headerless form: a file without the header is "Malformed VOLM file: {0}".
class CompoSpriteSetData {
public:
  explicit CompoSpriteSetData(VolmFile& file);

  const lang::Array<CompoSpriteRecord>& composites() const { return composites_; }

private:
  lang::Array<CompoSpriteRecord> composites_;
};

} // namespace game

#endif
