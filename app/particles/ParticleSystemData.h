#ifndef APP_PARTICLES_PARTICLESYSTEMDATA_H
#define APP_PARTICLES_PARTICLESYSTEMDATA_H

#include "lang/Array.h"
#include "lang/String.h"

// The parameters of one particle effect, as the scripts' particleTable
// gives them.
struct ParticleSystemData {
  ParticleSystemData()
      : animated(false), minVel(0.f), maxVel(0.f), minAngleVel(0.f), maxAngleVel(0.f),
        minScaleBegin(0.f), maxScaleBegin(0.f), minScaleEnd(0.f), maxScaleEnd(0.f), lifeTime(0.f),
        gravityX(0.f), gravityY(0.f) {}

  lang::String name;
  lang::Array<lang::String> sprites; // in list order
  lang::String sheet;
  bool animated; // frames follow the sprite list over the lifetime
  float minVel, maxVel;
  float minAngleVel, maxAngleVel;
  float minScaleBegin, maxScaleBegin;
  float minScaleEnd, maxScaleEnd;
  float lifeTime;
  float gravityX, gravityY;
};

// Where the effects' parameters come from: the script host reads
// particleTable.particles[name]. May throw (a missing or mistyped value).
class ParticleTable {
public:
  virtual ~ParticleTable() {}
  // Fills every field but name.
  virtual void readEffect(const lang::String& name, ParticleSystemData& effect) = 0;
};

#endif
