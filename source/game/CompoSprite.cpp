/*
 * Keeps a sprite built from named parts, with a bounding box around them. Parts are added by name,
 * link turns the names into sprites and then measures the box, and draw uses that box to align the
 * whole group. Run link again after adding parts, because addPart leaves the box as it was.
 */
#include "game/CompoSprite.h"

#include "game/Sprite.h"
#include "game/SpriteProvider.h"

#include <algorithm>
#include <climits>

namespace game {

void CompoSprite::addPart(const lang::String& spriteName, float x, float y) {
  Part part;
  part.spriteName = spriteName;
  part.x = x;
  part.y = y;
  parts_.add(part);
}

void CompoSprite::link(SpriteProvider& provider) {
  for (Part& part : parts_)
    part.sprite = provider.getSprite(part.spriteName);
  updateBounds();
}

void CompoSprite::updateBounds() {
  // Positions come from 16-bit file values, so the sums stay far from overflow.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool any = false;
  for (const Part& part : parts_) {
    const Sprite* s = part.sprite;
    // A part whose sprite was not found adds nothing to the box, and draw skips it too.
    if (!s)
      continue;
    any = true;
    // A part's position marks its pivot, so the pivot is subtracted to reach the edge: x 20, pivot
    // 8 and width 32 span 12 to 44.
    int px = static_cast<int>(part.x) - s->pivotX();
    int py = static_cast<int>(part.y) - s->pivotY();
    left = std::min(left, px);
    top = std::min(top, py);
    right = std::max(right, px + s->width());
    bottom = std::max(bottom, py + s->height());
  }
  // Without this reset the INT_MAX and INT_MIN seeds would be stored, and right minus left in draw
  // would overflow.
  if (!any)
    left = top = right = bottom = 0;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void CompoSprite::draw(gr::Context* context, float x, float y, int vertical,
                       int horizontal) const {
  // Each case moves the origin so that the chosen edge lands on y. With top -10 and bottom 31,
  // VCENTER subtracts -10 + 20 = 10. Other values keep the group's own origin at y.
  switch (vertical) {
  case TOP: y -= top_; break;
  case VCENTER: y -= top_ + ((bottom_ - top_) >> 1); break;
  case BOTTOM: y -= bottom_; break;
  default: break;
  }
  switch (horizontal) {
  case LEFT: x -= left_; break;
  case HCENTER: x -= left_ + ((right_ - left_) >> 1); break;
  case RIGHT: x -= right_; break;
  default: break;
  }
  for (const Part& part : parts_) {
    if (const Sprite* s = part.sprite)
      s->draw(context, s->sheet(), x + part.x, y + part.y, s->width(), s->height(), VPIVOT, HPIVOT);
  }
}

} // namespace game
