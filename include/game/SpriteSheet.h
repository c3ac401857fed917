#ifndef GAME_SPRITESHEET_H
#define GAME_SPRITESHEET_H

#include "game/Sprite.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
class Image;
} // namespace gr

namespace game {

// One image and the sprites cut from it, by name. The sheet owns its sprites.
class SpriteSheet : public lang::Object {
public:
  using Sprites = lang::Hashtable<lang::String, lang::Ptr<Sprite>, lang::Hash<lang::String>>;

  // Loads a sheet file: every "SPRT" chunk (or the headerless sheet) in
  // turn sets the image, made by context from the name resolved against the
  // file's folder, and adds its sprites; a later sprite of a name replaces
  // the earlier. Throws what reading the file or making the image throws.
  SpriteSheet(gr::Context* context, const lang::String& fileName);
  // An empty sheet on an image the caller made (held).
  explicit SpriteSheet(gr::Image* image);
  ~SpriteSheet() override;

  // A new sprite of this sheet under name, replacing one of that name.
  Sprite* addSprite(const lang::String& name, short x, short y, short width, short height,
                    short pivotX, short pivotY);
  // The sprite of that name, or null.
  Sprite* getSprite(const lang::String& name) const { return sprites_.get(name); }

  // Draw the named sprite at its own size or at width x height; false (and
  // nothing drawn) when the sheet has no sprite of that name.
  bool drawSprite(const lang::String& name, gr::Context* context, float x, float y, int vertical,
                  int horizontal);
  bool drawSpriteSized(const lang::String& name, gr::Context* context, float x, float y,
                       float width, float height, int vertical, int horizontal);

  gr::Image* image() const { return image_; }
  const Sprites& sprites() const { return sprites_; }

private:
  lang::Ptr<gr::Image> image_;
  Sprites sprites_;
};

} // namespace game

#endif
