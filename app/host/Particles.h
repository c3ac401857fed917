#ifndef APP_HOST_PARTICLES_H
#define APP_HOST_PARTICLES_H

#include "host/LuaParticleTable.h"
#include "lua/LuaObject.h"
#include "particles/ParticleEffects.h"

// The particle effects as the scripts' global table "particles" with the
// functions addParticles(name, count, x, y, width, height, angle),
// setSoftLimit(limit, factor) and setHardLimit(limit). Effects are read from
// the table "particleTable" of the script host's table.
class Particles : public lua::LuaObject {
public:
  // registry is not owned and must outlive the object.
  Particles(lua::LuaState* state, const lua::LuaTable& host, const RegistrySource* registry);

  ParticleEffects& effects() { return effects_; }

private:
  void addParticles(lang::String name, float count, float x, float y, float width, float height,
                    float angle);
  void setSoftLimit(float limit, float factor);
  void setHardLimit(float limit);

  LuaParticleTable table_;
  ParticleEffects effects_;
};

#endif
