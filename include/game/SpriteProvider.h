#ifndef GAME_SPRITEPROVIDER_H
#define GAME_SPRITEPROVIDER_H

#include "lang/String.h"

namespace game {

class Sprite;

// Sprites by name. The provider counts every change that can end a sprite
// (or composite) it handed out: a sheet or a composite set created, reloaded
// or released. A pointer kept from an earlier generation() must be looked
// up again before it is used; SpriteLink does that.
class SpriteProvider {
public:
  virtual ~SpriteProvider() {}

  // The sprite of that name, null when there is none.
  virtual Sprite* getSprite(const lang::String& name) = 0;

  unsigned generation() const { return generation_; }

protected:
  SpriteProvider() : generation_(0) {}
  SpriteProvider(const SpriteProvider&) = delete;
  SpriteProvider& operator=(const SpriteProvider&) = delete;

  // Ends every lookup made so far.
  void changed() { ++generation_; }

private:
  unsigned generation_;
};

// A sprite held by name that follows its provider: get() looks the name up
// again whenever the provider has changed since the last lookup, so the
// pointer it gives never outlives the sprite's sheet. The provider must
// outlive the link's uses.
class SpriteLink {
public:
  SpriteLink() : provider_(nullptr), sprite_(nullptr), generation_(0) {}
  SpriteLink(SpriteProvider* provider, const lang::String& name) { set(provider, name); }

  // Follows name in provider (null or an empty name: no sprite).
  void set(SpriteProvider* provider, const lang::String& name);
  // The sprite now under the name, or null.
  Sprite* get();
  const lang::String& name() const { return name_; }

private:
  SpriteProvider* provider_;
  lang::String name_;
  Sprite* sprite_;
  unsigned generation_;
};

} // namespace game

#endif
