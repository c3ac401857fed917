/*
 * Builds composite sprites from a file and keeps them by name. The constructor copies parsed
 * records into CompoSprite objects holding sprite names and positions; link must follow with a
 * provider to look those sprites up and measure the composites.
 */
#include "game/CompoSpriteSet.h"

#include "game/CompoSpriteSetData.h"
#include "game/VolmFile.h"

namespace game {

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName) {
  VolmFile file(fileName);
  CompoSpriteSetData data(file);
  for (const CompoSpriteRecord& record : data.composites()) {
    lang::Ptr<CompoSprite> composite = new CompoSprite();
    for (const CompoPartRecord& part : record.parts)
      composite->addPart(part.sprite, part.x, part.y);
    addCompoSprite(composite, record.name);
  }
}

void CompoSpriteSet::addCompoSprite(CompoSprite* composite, const lang::String& name) {
  composites_.put(name, composite);
}

void CompoSpriteSet::link(SpriteProvider& provider) {
  // Entries with a null composite are passed over.
  for (Composites::Iterator it(composites_); it.next();)
    if (CompoSprite* composite = it.value())
      composite->link(provider);
}

} // namespace game
