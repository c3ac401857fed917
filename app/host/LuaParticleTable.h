#ifndef APP_HOST_LUAPARTICLETABLE_H
#define APP_HOST_LUAPARTICLETABLE_H

#include "lua/LuaTable.h"
#include "particles/ParticleSystemData.h"

// Particle effects from the script host's particleTable.particles[name].
class LuaParticleTable : public ParticleTable {
public:
  explicit LuaParticleTable(const lua::LuaTable& host) : host_(host) {}

  // Numbers "gravityX", "gravityY", "minVel", "maxVel", "minAngleVel",
  // "maxAngleVel", "minScaleBegin", "maxScaleBegin", "minScaleEnd",
  // "maxScaleEnd", "lifeTime", the string "sheet", the optional string
  // "animation" (animated when it is "lifeTime") and the list "sprites", in
  // that order; a missing or mistyped one raises the getter's type error,
  // naming the table read (particleTable.particles.<name> and so on) and
  // addParticles as its reader.
  void readEffect(const lang::String& name, ParticleSystemData& effect) override;

private:
  lua::LuaTable host_;
};

#endif
