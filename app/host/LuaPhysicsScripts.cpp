#include "host/LuaPhysicsScripts.h"

#include "lua/LuaFieldWriter.h"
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
  return objects_.isTableIn("world", object.name);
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

void LuaPhysicsScripts::setStrength(RenderObjectData& object, float value) {
  object.table.setNumber("strength", value);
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

// Every write of the tables' setters, in their order, the keys made once.
void LuaPhysicsScripts::writeObjects(const std::vector<ObjectState>& states) {
  enum { X, Y, FROZEN, X_VEL, Y_VEL, ANGLE, SLEEPING };
  static const char* const KEYS[] = {"x", "y", "frozen", "xVel", "yVel", "angle", "sleeping"};
  lua::LuaFieldWriter w(host_.state(), KEYS, 7);
  const size_t count = states.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 12 < count)
      w.prefetchTable(states[i + 12].object->table);
    if (i + 6 < count)
      w.prefetchKeys(states[i + 6].object->table);
    const ObjectState& state = states[i];
    w.select(state.object->table);
    w.setNumber(X, state.x);
    w.setNumber(Y, state.y);
    if (state.frozen)
      w.setBoolean(FROZEN, true);
    if (state.hasVelocity) {
      w.setNumber(X_VEL, state.xVel);
      w.setNumber(Y_VEL, state.yVel);
    }
    w.setNumber(ANGLE, state.angle);
    w.setBoolean(SLEEPING, state.sleeping);
  }
}

// objects.joints[name] of each joint, looked up every frame (from where it
// was the frame before, when it is still there).
void LuaPhysicsScripts::writeJoints(const std::vector<JointState>& joints) {
  enum { X1, Y1, X2, Y2 };
  static const char* const KEYS[] = {"x1", "y1", "x2", "y2"};
  lua::LuaTable tables = objects_.getTable("joints");
  lua::LuaFieldWriter w(host_.state(), KEYS, 4);
  for (const JointState& joint : joints) {
    w.select(tables, joint.joint->name, joint.joint->writeBack);
    w.setNumber(X1, joint.x1);
    w.setNumber(Y1, joint.y1);
    w.setNumber(X2, joint.x2);
    w.setNumber(Y2, joint.y2);
  }
}

void LuaPhysicsScripts::jointRemoved(const JointData& joint) {
  objects_.getTable("joints").remove(joint.name);
}
