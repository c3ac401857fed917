/*
 * Carries values between the physics world and the scripts' Lua tables. Calls about one object
 * mostly use the table held in its RenderObjectData, while block factors, the score and joints are
 * looked up by name on every call. Getters run inside read(), which turns a Lua error into one
 * that names the table and the reader; script functions are called through the host table, with
 * missing_ to explain an absent one. The two write-backs, writeObjects and writeJoints, go through
 * a field writer with prepared keys instead of the table setters.
 */
#include "host/LuaPhysicsScripts.h"

#include "lua/LuaException.h"
#include "lua/LuaFieldWriter.h"
#include "physics/RenderObjectData.h"

namespace {

// t[key] when it is a number.
bool numberIn(const lua::LuaTable& t, const char* key, float& value) {
  // On a false return value is left as it was, so a default set by the caller survives.
  if (!t.isNumber(key))
    return false;
  value = t.getNumber(key);
  return true;
}

} // namespace

// The getters' errors name the table and the reader; the rest of the
// message is made only on that path.

lang::String LuaPhysicsScripts::TableName::text() const {
  // The members are tried in order: object first, then a bare name, then name.key with an optional
  // field. The name "blockTable.damageFactors" with key "wood" and field "damageMultiplier" gives
  // "blockTable.damageFactors.wood.damageMultiplier".
  if (object)
    return "objects.world." + object->name;
  if (!key)
    return name;
  lang::String text = lang::String(name) + "." + *key;
  return field ? text + "." + field : text;
}

// f runs before read returns, so the callers' lambdas can capture locals by reference. Exceptions
// of other types pass through unchanged.
template <class F>
auto LuaPhysicsScripts::read(const TableName& table, F f) const -> decltype(f()) {
  try {
    // Also valid when f returns void, which setStrength and writeJoints rely on.
    return f();
  } catch (const lua::LuaException& e) {
    throw lua::readError(e, table.text(), reader());
  }
}

// K lets the key be a literal or a lang::String. The table argument names t, the table being read,
// and not the one being fetched.
template <class K>
lua::LuaTable LuaPhysicsScripts::tableIn(const lua::LuaTable& t, const TableName& table,
                                         const K& key) const {
  return read(table, [&] { return t.getTable(key); });
}

// Asks objects.world by name: the handle in object.table does not tell whether the scripts still
// keep the entry.
bool LuaPhysicsScripts::hasObject(const RenderObjectData& object) {
  return read("objects", [&] { return objects_.isTableIn("world", object.name); });
}

bool LuaPhysicsScripts::hasStrength(const RenderObjectData& object) {
  return read(object, [&] { return object.table.isNumber("strength"); });
}

float LuaPhysicsScripts::strength(const RenderObjectData& object) {
  return read(object, [&] { return object.table.getNumber("strength"); });
}

bool LuaPhysicsScripts::defence(const RenderObjectData& object, float& value) {
  return read(object, [&] { return numberIn(object.table, "defence", value); });
}

void LuaPhysicsScripts::setStrength(RenderObjectData& object, float value) {
  read(object, [&] { object.table.setNumber("strength", value); });
}

lang::String LuaPhysicsScripts::material(const RenderObjectData& object) {
  return read(object, [&] { return object.table.getString("material"); });
}

lang::String LuaPhysicsScripts::damageFactors(const RenderObjectData& object) {
  return read(object, [&] { return object.table.getString("damageFactors"); });
}

bool LuaPhysicsScripts::usesLegacyCollisionPath(const RenderObjectData& object) {
  return read(object, [&] { return object.table.isBoolean("useLegacyCollisionPath"); });
}

// Walks blockTable, damageFactors and the entry for factors one table at a time, so an error names
// the level that failed. Each of these tables must exist; only the material's number is optional.
// A material listed under "damageMultiplier" as 2 and not listed under "velocityMultiplier" gives
// damage 2 and velocity 1.
void LuaPhysicsScripts::multipliers(const lang::String& factors, const lang::String& material,
                                    float& damage, float& velocity) {
  lua::LuaTable block = tableIn(host_, "the host table", "blockTable");
  lua::LuaTable all = tableIn(block, "blockTable", "damageFactors");
  lua::LuaTable f = tableIn(all, "blockTable.damageFactors", factors);
  damage = multiplier(f, factors, "damageMultiplier", material);
  velocity = multiplier(f, factors, "velocityMultiplier", material);
}

float LuaPhysicsScripts::multiplier(const lua::LuaTable& f, const lang::String& factors,
                                    const char* field, const lang::String& material) const {
  lua::LuaTable t = tableIn(f, TableName("blockTable.damageFactors", factors), field);
  return read(TableName("blockTable.damageFactors", factors, field),
              [&] { return t.isNumber(material) ? t.getNumber(material) : 1.f; });
}

float LuaPhysicsScripts::blockScore() {
  lua::LuaTable blocks = tableIn(tableIn(host_, "the host table", "scoreTable"), "scoreTable",
                                 "blocks");
  return read("scoreTable.blocks", [&] { return blocks.getNumber("score"); });
}

// Both tables must already exist, as nothing here creates them; a missing one throws from tableIn
// before the write.
void LuaPhysicsScripts::setBlockScore(float score) {
  tableIn(tableIn(host_, "the host table", "scoreTable"), "scoreTable", "blocks")
      .setNumber("score", score);
}

void LuaPhysicsScripts::birdCollision(const lang::String& a, const lang::String& b, float impact,
                                      float damage) {
  host_.call(missing_, "birdCollision", a, b, impact, damage);
}

void LuaPhysicsScripts::blockCollision(const lang::String& a, const lang::String& b, float damage,
                                       bool damaged) {
  host_.call(missing_, "blockCollision", a, b, damage, damaged);
}

void LuaPhysicsScripts::removeBlocks() { host_.call(missing_, "removeBlocks"); }

// Every write of the tables' setters, in their order, the keys made once.
void LuaPhysicsScripts::writeObjects(const std::vector<ObjectState>& states) {
  // The enumerators index KEYS, so both lists must keep the same order, and the count given to the
  // writer must match.
  enum { X, Y, FROZEN, X_VEL, Y_VEL, ANGLE, SLEEPING };
  static const char* const KEYS[] = {"x", "y", "frozen", "xVel", "yVel", "angle", "sleeping"};
  lua::LuaFieldWriter w(host_.state(), KEYS, 7);
  const size_t count = states.size();
  for (size_t i = 0; i < count; ++i) {
    // Each table is requested 12 entries ahead and its keys 6 ahead: entry 12 has its table
    // prefetched in round 0 and its keys in round 6. The bounds tests keep the look-ahead inside
    // the vector near its end.
    if (i + 12 < count)
      w.prefetchTable(states[i + 12].object->table);
    if (i + 6 < count)
      w.prefetchKeys(states[i + 6].object->table);
    const ObjectState& state = states[i];
    w.select(state.object->table);
    w.setNumber(X, state.x);
    w.setNumber(Y, state.y);
    // Only true is written; for an object that is not frozen the field keeps what the table
    // already holds.
    if (state.frozen)
      w.setBoolean(FROZEN, true);
    // Without a velocity the table keeps its earlier xVel and yVel.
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
  // Stands before the first lookup because the errors below take their reader from reader().
  Reading reading(*this, "the write-back of the joints");
  lua::LuaTable tables = tableIn(objects_, "objects", "joints");
  lua::LuaFieldWriter w(host_.state(), KEYS, 4);
  // One read() spans the whole loop, so an error names objects.joints and not the single joint,
  // and joints before the failing one are already written.
  read("objects.joints", [&] {
    for (const JointState& joint : joints) {
      w.select(tables, joint.joint->name, joint.joint->writeBack);
      w.setNumber(X1, joint.x1);
      w.setNumber(Y1, joint.y1);
      w.setNumber(X2, joint.x2);
      w.setNumber(Y2, joint.y2);
    }
  });
}

void LuaPhysicsScripts::jointRemoved(const JointData& joint) {
  tableIn(objects_, "objects", "joints").remove(joint.name);
}
