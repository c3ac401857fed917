#ifndef APP_HOST_LUAPHYSICSSCRIPTS_H
#define APP_HOST_LUAPHYSICSSCRIPTS_H

#include "lua/LuaTable.h"
#include "physics/PhysicsScripts.h"

// The physics world's script side over the script host's Lua tables: the
// host's own table (blockTable, scoreTable and the script functions) and its
// "objects" table (objects.world, objects.joints). An object's values are
// read and written in its own table, the one stored as objects.world[name]
// when it was made. Type errors of the table getters propagate.
class LuaPhysicsScripts : public PhysicsScripts {
public:
  LuaPhysicsScripts(const lua::LuaTable& host, const lua::LuaTable& objects)
      : host_(host), objects_(objects) {}

  bool hasObject(const RenderObjectData& object) override;
  bool hasStrength(const RenderObjectData& object) override;
  float strength(const RenderObjectData& object) override;
  bool defence(const RenderObjectData& object, float& value) override;
  void setStrength(RenderObjectData& object, float value) override;
  lang::String material(const RenderObjectData& object) override;
  lang::String damageFactors(const RenderObjectData& object) override;
  bool usesLegacyCollisionPath(const RenderObjectData& object) override;
  void multipliers(const lang::String& factors, const lang::String& material, float& damage,
                   float& velocity) override;
  float blockScore() override;
  void setBlockScore(float score) override;
  void birdCollision(const lang::String& a, const lang::String& b, float impact,
                     float damage) override;
  void blockCollision(const lang::String& a, const lang::String& b, float damage,
                      bool damaged) override;
  void removeBlocks() override;
  void writeObjects(const std::vector<ObjectState>& states) override;
  void writeJoints(const std::vector<JointState>& joints) override;
  void jointRemoved(const JointData& joint) override;

private:
  lua::LuaTable host_;
  lua::LuaTable objects_;
};

#endif
