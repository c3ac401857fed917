/*
 * Spawns, moves and draws particles held in one array. addParticles cuts a burst to the limits,
 * gets the effect through system() and fills in the particles; update ages them and closes the
 * gaps; render draws what is left. Effects are cached by name and owned here, and live particles
 * point at them, so a cached effect must stay until the destructor.
 */
#include "particles/ParticleEffects.h"

#include <cmath>

#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState.h"
#include "math/random.h"
#include "res/RegistrySource.h"

namespace {

// The next draw u of the shared generator, in [0, 1).
float draw() { return math::randomInRange(0.f, 1.f); }

} // namespace

ParticleEffects::ParticleEffects(const RegistrySource* registry, ParticleTable* table)
    : registry_(registry), table_(table), softLimitFactor_(0.5f), softLimit_(40),
      hardLimit_(125) {}

ParticleEffects::~ParticleEffects() {
  for (Systems::Iterator it(systems_); it.next();)
    delete it.value();
}

// The table is read once per name, so later changes to it in the scripts have no effect on a
// cached entry. If the read throws, nothing is cached and the next call tries again.
ParticleSystemData& ParticleEffects::system(const lang::String& name) {
  if (ParticleSystemData* known = systems_.get(name))
    return *known;
  ParticleSystemData* effect = new ParticleSystemData;
  try {
    table_->readEffect(name, *effect);
  } catch (...) {
    delete effect;
    throw;
  }
  effect->name = name;
  systems_.put(name, effect);
  return *effect;
}

void ParticleEffects::addParticles(const lang::String& name, float count, float x, float y,
                                   float width, float height, float angle) {
  game::Resources* res = resourcesOf(registry_);
  const int live = particles_.size();
  // The whole burst is scaled, not just the part above the limit. With the default limits, 30 live
  // and 20 requested make 50, above 40, so 10 are spawned.
  if (static_cast<float>(softLimit_) < static_cast<float>(live) + count)
    count = count * softLimitFactor_;
  // Works on the count already cut above: 120 live and 20 requested become 10, and 130 exceeds
  // 125, so 5 remain. When the hard limit has been lowered below the live count the result is
  // negative, and the next test ends the call.
  if (static_cast<float>(hardLimit_) < static_cast<float>(live) + count)
    count = static_cast<float>(hardLimit_ - live);
  if (count <= 0.f)
    return;
  const ParticleSystemData& effect = system(name);
  const int sprites = effect.sprites.size();
  if (sprites == 0)
    return;

  const float sn = std::sin(angle), cs = std::cos(angle);
  for (int i = 0; static_cast<float>(i) < count; ++i) {
    Particle p;
    // a and b are offsets from the centre along the rectangle's own sides, within half its width
    // and height; the next lines rotate them by angle and add the centre.
    float a = (draw() - 0.5f) * width;
    float b = (draw() - 0.5f) * height;
    p.x = cs * a + x - sn * b;
    p.y = a * sn + y + cs * b;
    p.velocityX = math::randomInRange(effect.minVel, effect.maxVel);
    p.velocityY = math::randomInRange(effect.minVel, effect.maxVel);
    p.angle = draw() * 3.1415927f * 2.f;
    p.angularVelocity = math::randomInRange(effect.minAngleVel, effect.maxAngleVel);
    p.scaleBegin = math::randomInRange(effect.minScaleBegin, effect.maxScaleBegin);
    p.scaleEnd = math::randomInRange(effect.minScaleEnd, effect.maxScaleEnd);
    int index = 0;
    // An animated effect starts at its first sprite and makes no draw here. The clamp keeps the
    // index inside the list even if the product reached sprites.
    if (!effect.animated) {
      index = static_cast<int>(static_cast<float>(sprites) * draw());
      if (index >= sprites)
        index = sprites - 1;
    }
    p.systemName = name;
    p.sprite.set(res, effect.sheet, effect.sprites[index]);
    p.scale = p.scaleBegin;
    p.age = 0.f;
    p.lifeTime = effect.lifeTime;
    p.frame = 1;
    p.system = &effect;
    p.animated = effect.animated;
    particles_.add(p);
  }
}

void ParticleEffects::update(float dt) {
  game::Resources* res = resourcesOf(registry_);
  // Survivors move down to slot kept, which never passes i, so no unread particle is overwritten.
  // If the second of three expires, the third is copied to slot 1 and the array shrinks to 2.
  int kept = 0;
  for (int i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    // Tested before the move, so a particle that crosses the ground line in this step is still
    // drawn once and goes in the next update.
    if (p.lifeTime < p.age || p.y > 0.f)
      continue;
    const ParticleSystemData& effect = *p.system;
    // Velocity changes before position, so the step already moves with the new velocity.
    p.velocityX += dt * effect.gravityX;
    p.velocityY += dt * effect.gravityY;
    p.x += dt * p.velocityX;
    p.y += dt * p.velocityY;
    p.angle += dt * p.angularVelocity;
    const float t = p.age / p.lifeTime;
    p.scale = p.scaleBegin + t * (p.scaleEnd - p.scaleBegin);
    if (p.animated) {
      const int n = effect.sprites.size();
      // Splits the lifetime into n equal spans: with 4 sprites, t = 0.3 gives 1.2, rounded up to
      // frame 2. At t = 0 the result is 0 and is raised to 1.
      float f = std::ceil(t * static_cast<float>(n));
      // A NaN lifetime (0/0 in the effect's table) shows the first frame.
      int frame = !(f >= 1.f) ? 1 : f > static_cast<float>(n) ? n : static_cast<int>(f);
      // The sprite is looked up again only when the frame changes.
      if (frame != p.frame) {
        p.sprite.set(res, effect.sheet, effect.sprites[frame - 1]);
        p.frame = frame;
      }
    }
    if (kept != i)
      particles_[kept] = p;
    ++kept;
  }
  particles_.resize(kept);
}

void ParticleEffects::render(gr::Context* context, const Camera& camera) {
  resourcesOf(registry_); // asked first: the sprites are the registry's
  gr::RenderState& state = context->getRenderState();
  for (int i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    game::Sprite* sprite = p.sprite.sprite();
    game::SpriteSheet* sheet = p.sprite.sheet();
    // A scale of 0 must be skipped because the position and camera are divided by it below.
    if (!sprite || !sheet || p.scale == 0.f)
      continue;
    // Camera and position are divided by the particle's scale because state.scaleX and scaleY
    // include it: at scale 2 an x of 100 is passed as 50 and scaled back to 100, so only the
    // sprite's size changes.
    state.translationX = -camera.topLeftX / p.scale;
    state.translationY = -camera.topLeftY / p.scale;
    state.scaleX = state.scaleY = camera.worldScale * p.scale;
    state.angle = p.angle;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    state.m00 = c;
    state.m01 = s;
    state.m10 = -s;
    state.m11 = c;
    state.pivotX = sprite->pivotX();
    state.pivotY = sprite->pivotY();
    sprite->draw(context, sheet, p.x / p.scale, p.y / p.scale, sprite->width(), sprite->height(),
                 game::VPIVOT, game::HPIVOT);
  }
}
