#include "host/LuaParticleTable.h"

void LuaParticleTable::readEffect(const lang::String& name, ParticleSystemData& effect) {
  lua::LuaTable t = host_.getTable("particleTable").getTable("particles").getTable(name);
  effect.gravityX = t.getNumber("gravityX");
  effect.gravityY = t.getNumber("gravityY");
  effect.minVel = t.getNumber("minVel");
  effect.maxVel = t.getNumber("maxVel");
  effect.minAngleVel = t.getNumber("minAngleVel");
  effect.maxAngleVel = t.getNumber("maxAngleVel");
  effect.minScaleBegin = t.getNumber("minScaleBegin");
  effect.maxScaleBegin = t.getNumber("maxScaleBegin");
  effect.minScaleEnd = t.getNumber("minScaleEnd");
  effect.maxScaleEnd = t.getNumber("maxScaleEnd");
  effect.lifeTime = t.getNumber("lifeTime");
  effect.sheet = t.getString("sheet");
  effect.animated = t.isString("animation") && t.getString("animation") == "lifeTime";
  lua::LuaTable sprites = t.getTable("sprites");
  const int n = sprites.size();
  effect.sprites.clear();
  for (int i = 1; i <= n; ++i)
    effect.sprites.add(sprites.getString(i));
}
