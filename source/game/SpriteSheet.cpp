/*
 * Builds a sheet from a file, or around a given image, and draws its sprites by name. The file is
 * parsed completely into records first, and then the image and sprites are made from them.
 */
#include "game/SpriteSheet.h"

#include "game/SpriteSheetData.h"
#include "game/VolmFile.h"
#include "gr/Context.h"
#include "gr/Image.h"

namespace game {

SpriteSheet::SpriteSheet(gr::Context* context, const lang::String& fileName) {
  VolmFile file(fileName);
  SpriteSheetData data(file);
  for (const SpriteImageRecord& record : data.images()) {
    // The image must be set before its sprites are added, because the Sprite constructor reads its
    // texture size through the sheet.
    image_ = context->createImage(record.imagePath);
    for (const SpriteRecord& s : record.sprites)
      addSprite(s.name, s.x, s.y, s.width, s.height, s.pivotX, s.pivotY);
  }
}

SpriteSheet::SpriteSheet(gr::Image* image) : image_(image) {}

SpriteSheet::~SpriteSheet() {}

Sprite* SpriteSheet::addSprite(const lang::String& name, short x, short y, short width,
                               short height, short pivotX, short pivotY) {
  lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
  sprites_.put(name, sprite);
  return sprite;
}

// Returns false, with nothing drawn, for an unknown name. The sprite's own size is passed as the
// target size, so it appears unscaled.
bool SpriteSheet::drawSprite(const lang::String& name, gr::Context* context, float x, float y,
                             int vertical, int horizontal) {
  Sprite* sprite = sprites_.get(name);
  if (!sprite)
    return false;
  sprite->draw(context, this, x, y, sprite->width(), sprite->height(), vertical, horizontal);
  return true;
}

bool SpriteSheet::drawSpriteSized(const lang::String& name, gr::Context* context, float x, float y,
                                  float width, float height, int vertical, int horizontal) {
  Sprite* sprite = sprites_.get(name);
  if (!sprite)
    return false;
  sprite->draw(context, this, x, y, width, height, vertical, horizontal);
  return true;
}

} // namespace game
