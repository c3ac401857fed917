/*
 * Publishes the particle effects to the scripts as a global table whose functions forward to one
 * ParticleEffects object. The constructor registers the methods and then stores the table in the
 * globals. Script numbers arrive as floats, and the limits are truncated to integers before they
 * are passed on.
 */
#include "host/Particles.h"

#include "lua/LuaArguments.h"

// effects_ keeps the address of table_, so table_ must stay declared before it: it is then built
// first and destroyed last.
Particles::Particles(lua::LuaState* state, const lua::LuaTable& host,
                     const RegistrySource* registry)
    : lua::LuaObject(state,
                     "Trying to use the particles table after its particle effects have been "
                     "destroyed"),
      table_(host), effects_(registry, &table_) {
  registerMethod("addParticles", this, &Particles::addParticles,
                 "name, count, x, y, width, height, angle");
  registerMethod("setSoftLimit", this, &Particles::setSoftLimit, "limit, factor");
  registerMethod("setHardLimit", this, &Particles::setHardLimit, "limit");
  lua::LuaTable globals = state->globals();
  globals.setTable("particles", this);
}

void Particles::addParticles(lang::String name, float count, float x, float y, float width,
                             float height, float angle) {
  effects_.addParticles(name, count, x, y, width, height, angle);
}

void Particles::setSoftLimit(float limit, float factor) {
  effects_.setSoftLimit(lua::truncateToInt(limit), factor);
}

void Particles::setHardLimit(float limit) { effects_.setHardLimit(lua::truncateToInt(limit)); }
