#ifndef GAME_COMPOSPRITESET_H
#define GAME_COMPOSPRITESET_H

#include "game/CompoSprite.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game {

// A file's composite sprites, by name. Their parts are left unresolved.
class CompoSpriteSet : public lang::Object {
public:
  using Composites =
      lang::Hashtable<lang::String, lang::Ptr<CompoSprite>, lang::Hash<lang::String>>;

  CompoSpriteSet() {}
  // Loads the "COMP" chunks of a resource file (there is no headerless
  // form); throws what reading the file throws.
  explicit CompoSpriteSet(const lang::String& fileName);

  // Stores composite under name, replacing one of that name.
  void addCompoSprite(CompoSprite* composite, const lang::String& name);
  // The composite of that name, or null.
  CompoSprite* getCompoSprite(const lang::String& name) const { return composites_.get(name); }

  // Resolves the parts of every composite in provider.
  void link(SpriteProvider& provider);

  const Composites& composites() const { return composites_; }

private:
  Composites composites_;
};

} // namespace game

#endif
