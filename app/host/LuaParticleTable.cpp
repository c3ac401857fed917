/*
 * Fills a ParticleSystemData from the Lua table particleTable.particles[name]. The reader steps
 * down from the outer table to the effect and then to its sprites, handing readBy the path reached
 * so far and its own name at each step. Plain numbers are copied by a loop over a table of keys
 * and member pointers, so another numeric field needs just a row there.
 */
#include "host/LuaParticleTable.h"

#include "lua/LuaException.h"

namespace {

const char* const kReader = "addParticles";

// The numbers of an effect, in the order they are read.
const struct {
  const char* key;
  float ParticleSystemData::*field;
} kNumbers[] = {
    {"gravityX", &ParticleSystemData::gravityX},
    {"gravityY", &ParticleSystemData::gravityY},
    {"minVel", &ParticleSystemData::minVel},
    {"maxVel", &ParticleSystemData::maxVel},
    {"minAngleVel", &ParticleSystemData::minAngleVel},
    {"maxAngleVel", &ParticleSystemData::maxAngleVel},
    {"minScaleBegin", &ParticleSystemData::minScaleBegin},
    {"maxScaleBegin", &ParticleSystemData::maxScaleBegin},
    {"minScaleEnd", &ParticleSystemData::minScaleEnd},
    {"maxScaleEnd", &ParticleSystemData::maxScaleEnd},
    {"lifeTime", &ParticleSystemData::lifeTime},
};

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
    for (const auto& number : kNumbers)
      effect.*number.field = t.getNumber(number.key);
    effect.sheet = t.getString("sheet");
    // The type is tested first, so a missing animation key gives false without a call to
    // getString.
    effect.animated = t.isString("animation") && t.getString("animation") == "lifeTime";
  });
  lua::LuaTable sprites = readBy(where.c_str(), kReader, [&] { return t.getTable("sprites"); });
  const lang::String spritesWhere = where + ".sprites";
  readBy(spritesWhere.c_str(), kReader, [&] {
    const int n = sprites.size();
    // Emptied first, so an effect that is read again does not keep its former sprites. Lua lists
    // start at 1, hence the loop from 1 to n.
    effect.sprites.clear();
    for (int i = 1; i <= n; ++i)
      effect.sprites.add(sprites.getString(i));
  });
}
