#include "host/LuaParticleTable.h"

#include "lua/LuaException.h"

namespace {

const char* const kReader = "addParticles";

} // namespace

void LuaParticleTable::readEffect(const lang::String& name, ParticleSystemData& effect) {
  using lua::readBy;
  lua::LuaTable table = readBy("", kReader, [&] { return host_.getTable("particleTable"); });
  lua::LuaTable effects =
      readBy("particleTable", kReader, [&] { return table.getTable("particles"); });
  const lang::String where = "particleTable.particles." + name;
  lua::LuaTable t =
      readBy("particleTable.particles", kReader, [&] { return effects.getTable(name); });
  readBy(where.c_str(), kReader, [&] {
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
  });
  lua::LuaTable sprites = readBy(where.c_str(), kReader, [&] { return t.getTable("sprites"); });
  const lang::String spritesWhere = where + ".sprites";
  readBy(spritesWhere.c_str(), kReader, [&] {
    const int n = sprites.size();
    effect.sprites.clear();
    for (int i = 1; i <= n; ++i)
      effect.sprites.add(sprites.getString(i));
  });
}
