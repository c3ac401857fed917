#ifndef GAME_SPRITE_H
#define GAME_SPRITE_H

#include "lang/Object.h"

namespace gr {
class Context;
}

namespace game {

class SpriteSheet;

// Where a drawing position lies on what is drawn, vertical first.
enum VerticalAnchor { TOP = 0, VCENTER = 1, BOTTOM = 2, BASELINE = 3, VPIVOT = 4 };
enum HorizontalAnchor { LEFT = 0, HCENTER = 1, RIGHT = 2, HPIVOT = 3 };

// Sets anchors[0] (vertical) or anchors[1] (horizontal) from one of the
// keywords "TOP", "VCENTER", "BOTTOM", "BASELINE", "VPIVOT", "LEFT",
// "HCENTER", "RIGHT", "HPIVOT" (case-sensitive). Null or "" changes nothing;
// anything else throws lang::Exception "Invalid anchor: {0}".
void parseAnchor(const char* keyword, int anchors[2]);

// A named rectangle of its sheet's image with a pivot point measured from
// the rectangle's top-left corner, all in pixels. The sheet owns it.
class Sprite : public lang::Object {
public:
  // Texture coordinates come from the sheet's image as it is now: the
  // rectangle inside the image's (possibly padded) texture.
  Sprite(SpriteSheet* sheet, short x, short y, short width, short height, short pivotX,
         short pivotY);

  // Draws width x height at (x, y) placed by the anchors, which use the
  // sprite's own size and pivot whatever the drawn size. With a texture one
  // quad of the sprite's coordinates, else the image's pixel rectangle.
  // Nothing without an image.
  void draw(gr::Context* context, SpriteSheet* sheet, float x, float y, float width, float height,
            int vertical, int horizontal) const;

  SpriteSheet* sheet() const { return sheet_; }
  short x() const { return x_; }
  short y() const { return y_; }
  short width() const { return width_; }
  short height() const { return height_; }
  short pivotX() const { return pivotX_; }
  short pivotY() const { return pivotY_; }
  // (u, v) of the corners top-left, top-right, bottom-left, bottom-right;
  // zero when the image had no texture.
  const float* texCoords() const { return texCoords_; }

private:
  SpriteSheet* sheet_;
  short x_, y_, width_, height_, pivotX_, pivotY_;
  float texCoords_[8];
};

} // namespace game

#endif
