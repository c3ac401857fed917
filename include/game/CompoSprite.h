#ifndef GAME_COMPOSPRITE_H
#define GAME_COMPOSPRITE_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class Sprite;
class SpriteProvider;

// Sprites placed around one origin: each part puts the pivot of a sprite,
// found by name in a sprite provider, at its position. Parts stay
// unresolved (not drawn, not in the bounds) until link().
class CompoSprite : public lang::Object {
public:
  struct Part {
    lang::String spriteName;
    Sprite* sprite = nullptr; // not held; null while unresolved
    float x = 0.f;            // where the sprite's pivot lies, pixels
    float y = 0.f;
  };

  CompoSprite() : left_(0), top_(0), right_(0), bottom_(0) {}

  void addPart(const lang::String& spriteName, float x, float y);
  // Resolves every part in provider (null when it has no such sprite), then
  // recomputes the bounds.
  void link(SpriteProvider& provider);
  // The box of the resolved parts, in the composite's own coordinates, each
  // part's position truncated toward zero; all 0 when none is resolved.
  void updateBounds();

  // Draws the resolved parts with the bounds placed at (x, y) by the
  // anchors: TOP/LEFT put the bounding box's corner there, the pivot anchors
  // the composite's origin.
  void draw(gr::Context* context, float x, float y, int vertical, int horizontal) const;

  const lang::Array<Part>& parts() const { return parts_; }
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }

private:
  lang::Array<Part> parts_;
  int left_, top_, right_, bottom_;
};

} // namespace game

#endif
