/*
 * Reads anchor words into codes and draws one rectangle of a sheet's image, placed by those codes.
 * The constructor works out texture coordinates once, and draw uses them whenever the image has a
 * texture.
 */
#include "game/Sprite.h"

#include "game/SpriteSheet.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstring>

namespace game {

namespace {

struct Keyword {
  const char* text;
  int axis; // 0 vertical, 1 horizontal
  int code;
};

const Keyword kKeywords[] = {
    {"TOP", 0, TOP},   {"VCENTER", 0, VCENTER}, {"BOTTOM", 0, BOTTOM},
    {"BASELINE", 0, BASELINE}, {"VPIVOT", 0, VPIVOT}, {"LEFT", 1, LEFT},
    {"HCENTER", 1, HCENTER}, {"RIGHT", 1, RIGHT}, {"HPIVOT", 1, HPIVOT},
};

} // namespace

// Sets only the slot of the word's axis: "LEFT" writes anchors[1] and leaves anchors[0] alone, so
// callers fill in defaults first. A null or empty word changes nothing; an unknown one, including
// lower case, throws.
void parseAnchor(const char* keyword, int anchors[2]) {
  if (!keyword || !*keyword)
    return;
  for (const Keyword& k : kKeywords) {
    if (std::strcmp(keyword, k.text) == 0) {
      anchors[k.axis] = k.code;
      return;
    }
  }
  lang::throwFormatted("Invalid anchor: {0}", keyword);
}

Sprite::Sprite(SpriteSheet* sheet, short x, short y, short width, short height, short pivotX,
               short pivotY)
    : sheet_(sheet), x_(x), y_(y), width_(width), height_(height), pivotX_(pivotX),
      pivotY_(pivotY), texCoords_() {
  gr::Image* image = sheet ? sheet->image() : nullptr;
  gr::Texture* texture = image ? image->getTexture() : nullptr;
  // Leaves the coordinates at zero and avoids a division by zero.
  if (!texture || texture->getWidth() <= 0 || texture->getHeight() <= 0)
    return;
  float w = static_cast<float>(texture->getWidth());
  float h = static_cast<float>(texture->getHeight());
  // Edges as fractions of the texture: x 32 and width 32 in a texture 128 wide give 0.25 and 0.5.
  float left = x / w, top = y / h, right = (x + width) / w, bottom = (y + height) / h;
  const float corners[8] = {left, top, right, top, left, bottom, right, bottom};
  std::memcpy(texCoords_, corners, sizeof corners);
}

void Sprite::draw(gr::Context* context, SpriteSheet* sheet, float x, float y, float width,
                  float height, int vertical, int horizontal) const {
  // Offsets use the sprite's own size, not the size drawn: VCENTER moves a sprite 33 high up by
  // 16.
  switch (vertical) {
  case VCENTER: y -= height_ >> 1; break;
  case BOTTOM: y -= height_; break;
  case BASELINE:
  case VPIVOT: y -= pivotY_; break;
  default: break;
  }
  switch (horizontal) {
  case HCENTER: x -= width_ >> 1; break;
  case RIGHT: x -= width_; break;
  case HPIVOT: x -= pivotX_; break;
  default: break;
  }
  gr::Image* image = sheet ? sheet->image() : nullptr;
  if (!image)
    return;
  if (image->getTexture())
    image->draw(context, x, y, width, height, texCoords_);
  else
    image->drawRegion(context, x, y, x_, y_, width_, height_, width, height);
}

} // namespace game
