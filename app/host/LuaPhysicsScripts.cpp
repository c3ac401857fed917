#include "host/LuaPhysicsScripts.h"

#include "physics/RenderObjectData.h"

namespace {

// t[key] when it is a number.
bool numberIn(const lua::LuaTable& t, const char* key, float& value) {
  if (!t.isNumber(key))
    return false;
  value = t.getNumber(key);
  return true;
}

float multiplierIn(const lua::LuaTable& factors, const char* table, const lang::String& material) {
  lua::LuaTable t = factors.getTable(table);
  return t.isNumber(material) ? t.getNumber(material) : 1.f;
}

} // namespace

bool LuaPhysicsScripts::hasObject(const RenderObjectData& object) {
  return objects_.getTable("world").isTable(object.name);
}

bool LuaPhysicsScripts::hasStrength(const RenderObjectData& object) {
  return object.table.isNumber("strength");
}

float LuaPhysicsScripts::strength(const RenderObjectData& object) {
  return object.table.getNumber("strength");
}

bool LuaPhysicsScripts::defence(const RenderObjectData& object, float& value) {
  return numberIn(object.table, "defence", value);
}

void LuaPhysicsScripts::setStrength(const RenderObjectData& object, float value) {
  lua::LuaTable t = object.table;
  t.setNumber("strength", value);
}

lang::String LuaPhysicsScripts::material(const RenderObjectData& object) {
  return object.table.getString("material");
}

lang::String LuaPhysicsScripts::damageFactors(const RenderObjectData& object) {
  return object.table.getString("damageFactors");
}

bool LuaPhysicsScripts::usesLegacyCollisionPath(const RenderObjectData& object) {
  return object.table.isBoolean("useLegacyCollisionPath");
}

void LuaPhysicsScripts::multipliers(const lang::String& factors, const lang::String& material,
                                    float& damage, float& velocity) {
  lua::LuaTable f = host_.getTable("blockTable").getTable("damageFactors").getTable(factors);
  damage = multiplierIn(f, "damageMultiplier", material);
  velocity = multiplierIn(f, "velocityMultiplier", material);
}

float LuaPhysicsScripts::blockScore() {
  return host_.getTable("scoreTable").getTable("blocks").getNumber("score");
}

void LuaPhysicsScripts::setBlockScore(float score) {
  host_.getTable("scoreTable").getTable("blocks").setNumber("score", score);
}

void LuaPhysicsScripts::birdCollision(const lang::String& a, const lang::String& b, float impact,
                                      float damage) {
  host_.call("birdCollision", a, b, impact, damage);
}

void LuaPhysicsScripts::blockCollision(const lang::String& a, const lang::String& b, float damage,
                                       bool damaged) {
  host_.call("blockCollision", a, b, damage, damaged);
}

void LuaPhysicsScripts::removeBlocks() { host_.call("removeBlocks"); }

void LuaPhysicsScripts::writeObject(RenderObjectData& object, const ObjectState& state) {
  lua::LuaTable& t = object.table;
  t.setNumber("x", state.x);
  t.setNumber("y", state.y);
  if (state.frozen)
    t.setBoolean("frozen", true);
  if (state.hasVelocity) {
    t.setNumber("xVel", state.xVel);
    t.setNumber("yVel", state.yVel);
  }
  t.setNumber("angle", state.angle);
  t.setBoolean("sleeping", state.sleeping);
}

void LuaPhysicsScripts::writeJoint(const JointData& joint, float x1, float y1, float x2,
                                   float y2) {
  lua::LuaTable t = objects_.getTable("joints").getTable(joint.name);
  t.setNumber("x1", x1);
  t.setNumber("y1", y1);
  t.setNumber("x2", x2);
  t.setNumber("y2", y2);
}

void LuaPhysicsScripts::jointRemoved(const JointData& joint) {
  objects_.getTable("joints").remove(joint.name);
}
