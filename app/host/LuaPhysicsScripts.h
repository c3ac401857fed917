#ifndef APP_HOST_LUAPHYSICSSCRIPTS_H
#define APP_HOST_LUAPHYSICSSCRIPTS_H

#include "lua/LuaTable.h"
#include "physics/PhysicsScripts.h"

// The physics world's script side over the script host's Lua tables: the
// host's own table (blockTable, scoreTable and the script functions) and its
// "objects" table (objects.world, objects.joints). An object's values are
// read and written in its own table, the one stored as objects.world[name]
// when it was made. Type errors of the table getters propagate, naming the
// table and the reader (PhysicsScripts::reader). missing explains a script
// function that is not there.
class LuaPhysicsScripts : public PhysicsScripts {
public:
  LuaPhysicsScripts(const lua::LuaTable& host, const lua::LuaTable& objects,
                    const lua::MissingFunction& missing)
      : host_(host), objects_(objects), missing_(missing) {}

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
  // A table as the scripts name it, made only for an error: a name, an
  // object's table (objects.world.<name>) or name.key[.field].
  struct TableName {
    TableName(const char* name)
        : name(name), object(nullptr), key(nullptr), field(nullptr) {}
    TableName(const RenderObjectData& object)
        : name(nullptr), object(&object), key(nullptr), field(nullptr) {}
    TableName(const char* name, const lang::String& key, const char* field = nullptr)
        : name(name), object(nullptr), key(&key), field(field) {}
    lang::String text() const;
    const char* name;
    const RenderObjectData* object;
    const lang::String* key;
    const char* field;
  };
  // f(), with a lua::LuaException from it followed by the table and the
  // reader (lua::readError).
  template <class F>
  auto read(const TableName& table, F f) const -> decltype(f());
  // t[key] as a table, t named table.
  template <class K>
  lua::LuaTable tableIn(const lua::LuaTable& t, const TableName& table, const K& key) const;
  // blockTable.damageFactors[factors][field][material], 1 when not a number.
  float multiplier(const lua::LuaTable& f, const lang::String& factors, const char* field,
                   const lang::String& material) const;

  lua::LuaTable host_;
  lua::LuaTable objects_;
  const lua::MissingFunction& missing_;
};

#endif
