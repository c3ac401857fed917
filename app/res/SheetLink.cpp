/*
 * Turns a sheet name and a sprite name into pointers on demand: every pointer getter runs
 * refresh() first, which repeats the lookup only when the registry's generation differs from the
 * stored one.
 */
#include "res/SheetLink.h"

#include "game/Resources.h"

void SheetLink::set(game::Resources* resources, const lang::String& sheet,
                    const lang::String& sprite) {
  resources_ = resources;
  sheetName_ = sheet;
  spriteName_ = sprite;
  // One off the current generation, so refresh() below cannot take its early return and the new
  // names are looked up at once.
  generation_ = resources_ ? resources_->generation() - 1 : 0;
  refresh();
}

void SheetLink::reset() {
  resources_ = nullptr;
  sheetName_ = lang::String();
  spriteName_ = lang::String();
  sheet_ = nullptr;
  sprite_ = nullptr;
}

void SheetLink::refresh() {
  if (!resources_) {
    sheet_ = nullptr;
    sprite_ = nullptr;
    return;
  }
  if (generation_ == resources_->generation())
    return;
  generation_ = resources_->generation();
  sheet_ = resources_->spriteSheets().get(sheetName_);
  sprite_ = sheet_ && !spriteName_.empty() ? sheet_->getSprite(spriteName_) : nullptr;
}

game::SpriteSheet* SheetLink::sheet() {
  refresh();
  return sheet_;
}

game::Sprite* SheetLink::sprite() {
  refresh();
  return sprite_;
}

gr::Image* SheetLink::image() {
  refresh();
  return sheet_ ? sheet_->image() : nullptr;
}
