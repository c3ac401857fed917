/*
 * Keeps a sprite found by name current: set() looks it up at once, and get() repeats the lookup
 * only when the provider's generation has changed. An empty name drops the provider.
 */
#include "game/SpriteProvider.h"

namespace game {

void SpriteLink::set(SpriteProvider* provider, const lang::String& name) {
  provider_ = name.empty() ? nullptr : provider;
  name_ = name;
  sprite_ = provider_ ? provider_->getSprite(name_) : nullptr;
  generation_ = provider_ ? provider_->generation() : 0;
}

Sprite* SpriteLink::get() {
  if (provider_ && generation_ != provider_->generation()) {
    sprite_ = provider_->getSprite(name_);
    generation_ = provider_->generation();
  }
  return sprite_;
}

} // namespace game
