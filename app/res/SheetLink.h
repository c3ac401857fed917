#ifndef APP_RES_SHEETLINK_H
#define APP_RES_SHEETLINK_H

#include "lang/String.h"

namespace game {
class Resources;
class Sprite;
class SpriteSheet;
} // namespace game

namespace gr {
class Image;
}

// A sprite sheet of the registry, and optionally one of its sprites, held by
// name: the pointers are looked up again whenever the registry has changed
// since the last lookup, so they never outlive a released or reloaded sheet.
// The registry must outlive the link's uses.
class SheetLink {
public:
  SheetLink() : resources_(nullptr), sheet_(nullptr), sprite_(nullptr), generation_(0) {}

  // Follows sheet (and sprite in it, when not empty) in resources.
  void set(game::Resources* resources, const lang::String& sheet,
           const lang::String& sprite = lang::String());
  // Follows nothing.
  void reset();

  // Null when the registry holds no such sheet (or the sheet no such sprite).
  game::SpriteSheet* sheet();
  game::Sprite* sprite();
  gr::Image* image();

  const lang::String& sheetName() const { return sheetName_; }
  const lang::String& spriteName() const { return spriteName_; }

private:
  void refresh();

  game::Resources* resources_;
  lang::String sheetName_;
  lang::String spriteName_;
  game::SpriteSheet* sheet_;
  game::Sprite* sprite_;
  unsigned generation_;
};

#endif
