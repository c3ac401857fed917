#ifndef APP_PHYSICS_PHYSICSSCRIPTS_H
#define APP_PHYSICS_PHYSICSSCRIPTS_H

#include <vector>

#include "lang/String.h"

struct JointData;
struct RenderObjectData;

// What an object's table receives after a frame's steps.
struct ObjectState {
  RenderObjectData* object;
  float x, y;
  bool frozen;       // write "frozen" = true; nothing is written when false
  bool hasVelocity;  // projectiles: write "xVel" and "yVel"
  float xVel, yVel;
  float angle;
  bool sleeping;
};

// A joint's world anchors after a frame's steps.
struct JointState {
  const JointData* joint;
  float x1, y1, x2, y2;
};

// The script side of the physics world: the data the collision rules read
// and change, and the script functions they call. The script host
// implements it over its Lua tables; every call may throw (a missing or
// mistyped table or value, an error inside a script function).
class PhysicsScripts {
public:
  PhysicsScripts() : reader_(nullptr) {}
  virtual ~PhysicsScripts() {}

  // What reads the scripts' data now ("a projectile impact"), for the
  // errors of those reads to name; null for none.
  const char* reader() const { return reader_; }
  // Names the reader for the length of a scope.
  class Reading {
  public:
    Reading(PhysicsScripts& scripts, const char* reader)
        : scripts_(scripts), saved_(scripts.reader_) {
      scripts.reader_ = reader;
    }
    ~Reading() { scripts_.reader_ = saved_; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

  private:
    PhysicsScripts& scripts_;
    const char* saved_;
  };

  // objects.world[name] is a table.
  virtual bool hasObject(const RenderObjectData& object) = 0;
  // The object's "strength" passes the number test (a numeric text does).
  virtual bool hasStrength(const RenderObjectData& object) = 0;
  // The object's "strength", read as a number only when the rules need its
  // value (a numeric text throws then).
  virtual float strength(const RenderObjectData& object) = 0;
  // The object's "defence": false when it is not a number.
  virtual bool defence(const RenderObjectData& object, float& value) = 0;
  virtual void setStrength(RenderObjectData& object, float value) = 0;
  // The object's "material" and "damageFactors" (strings).
  virtual lang::String material(const RenderObjectData& object) = 0;
  virtual lang::String damageFactors(const RenderObjectData& object) = 0;
  // The object's "useLegacyCollisionPath" holds a boolean.
  virtual bool usesLegacyCollisionPath(const RenderObjectData& object) = 0;
  // blockTable.damageFactors[factors]: its damageMultiplier[material] and
  // velocityMultiplier[material], each 1 when not a number.
  virtual void multipliers(const lang::String& factors, const lang::String& material,
                           float& damage, float& velocity) = 0;
  // scoreTable.blocks.score.
  virtual float blockScore() = 0;
  virtual void setBlockScore(float score) = 0;

  // The script functions.
  virtual void birdCollision(const lang::String& a, const lang::String& b, float impact,
                             float damage) = 0;
  virtual void blockCollision(const lang::String& a, const lang::String& b, float damage,
                              bool damaged) = 0;
  virtual void removeBlocks() = 0;

  // After a frame's steps, in this order: each object's table gets its
  // state, then each joint's table its world anchors. Never called empty.
  virtual void writeObjects(const std::vector<ObjectState>& states) = 0;
  virtual void writeJoints(const std::vector<JointState>& joints) = 0;
  // The joint record is gone: objects.joints[name] = nil.
  virtual void jointRemoved(const JointData& joint) = 0;

private:
  const char* reader_;
};

#endif
