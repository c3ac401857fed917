#ifndef APP_PARTICLES_PARTICLEEFFECTS_H
#define APP_PARTICLES_PARTICLEEFFECTS_H

#include "drawing/Camera.h"
#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "particles/ParticleSystemData.h"
#include "res/SheetLink.h"

class RegistrySource;
namespace game {
class Resources;
}

namespace gr {
class Context;
}

// One live particle. Positions are in drawing units (20 per world unit).
struct Particle {
  lang::String systemName;
  SheetLink sprite; // the effect's sheet and the sprite shown
  float x, y;
  float velocityX, velocityY;
  float angle, angularVelocity;
  float scaleBegin, scaleEnd, scale;
  float age, lifeTime;
  int frame; // animation frame shown, from 1
  const ParticleSystemData* system;
  bool animated;
};

// The game's short-lived sprites (splinters, dust, feathers): spawned in
// bursts, moved by a constant acceleration, spun, scaled over their
// lifetime, drawn in the game scene. Bursts are cut above the soft limit and
// the live count never exceeds the hard limit. Random draws come from the
// engine's shared generator (math::randomInRange), in a fixed order per
// particle. Main thread only.
class ParticleEffects {
public:
  // Neither is owned; both must outlive the object. Without a registry
  // particles get no sprites.
  ParticleEffects(const RegistrySource* registry, ParticleTable* table);
  ~ParticleEffects();
  ParticleEffects(const ParticleEffects&) = delete;
  ParticleEffects& operator=(const ParticleEffects&) = delete;

  // Spawns count particles (a fraction counts as one more) of the effect in
  // the width x height rectangle centred on (x, y) and turned by angle. The
  // effect's parameters are read from the table on its first use. An effect
  // without sprites spawns nothing.
  void addParticles(const lang::String& name, float count, float x, float y, float width,
                    float height, float angle);
  // Above limit live particles a burst is cut to factor of its size.
  void setSoftLimit(int limit, float factor) {
    softLimit_ = limit;
    softLimitFactor_ = factor;
  }
  void setHardLimit(int limit) { hardLimit_ = limit; }

  // Ages and moves the particles; those past their lifetime or below the
  // ground line (y > 0) go, the rest keep their order.
  void update(float dt);
  // Draws every particle with a sprite and a scale other than 0.
  void render(gr::Context* context, const Camera& camera);
  // Every particle goes (a new level).
  void clear() { particles_.clear(); }

  const lang::Array<Particle>& particles() const { return particles_; }
  int softLimit() const { return softLimit_; }
  float softLimitFactor() const { return softLimitFactor_; }
  int hardLimit() const { return hardLimit_; }

private:
  using Systems = lang::Hashtable<lang::String, ParticleSystemData*, lang::Hash<lang::String>>;

  ParticleSystemData& system(const lang::String& name);

  const RegistrySource* registry_;
  ParticleTable* table_;
  lang::Array<Particle> particles_;
  Systems systems_;
  float softLimitFactor_;
  int softLimit_;
  int hardLimit_;
};

#endif
