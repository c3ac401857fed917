/*
 * Answers the physics rules' questions from a map keyed by object name and keeps what they send
 * back in vectors and maps. A test fills objects and the multipliers, runs the rules, then reads
 * calls, states, removedJoints and jointWrites. Strength and block score set by the rules land in
 * the same fields that later queries read, so a run sees its own changes.
 */
#ifndef APP_TEST_FAKESCRIPTS_H
#define APP_TEST_FAKESCRIPTS_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lang/Exception.h"
#include "lang/Format.h"
#include "physics/PhysicsScripts.h"
#include "physics/RenderObjectData.h"

namespace apptest {

// One object's table as the collision rules see it; a negative-zero-free
// NaN marks a value that is not a number.
struct FakeObject {
  bool present = true;
  bool hasStrength = false;
  float strength = 0.f;
  bool hasDefence = false;
  float defence = 0.f;
  std::string material = "wood";
  std::string damageFactors = "normal";
  bool legacy = false;
  std::map<std::string, std::string> written; // last value of each key written back
};

// One collision callback: x and y are impact and damage for birdCollision, but damage and 0 for
// blockCollision.
struct Call {
  std::string function, a, b;
  float x, y;
  bool damaged;
};

// PhysicsScripts over plain maps, recording what the rules do.
class FakeScripts : public PhysicsScripts {
public:
  std::map<std::string, FakeObject> objects;
  float damageMultiplier = 1.f, velocityMultiplier = 1.f;
  float score = 0.f;
  std::vector<Call> calls;
  std::vector<std::string> removedJoints;
  std::vector<std::string> jointWrites;
  int removeBlocksCalls = 0;
  std::vector<ObjectState> states; // every object's state written, in order
  // Run inside every callback (collisions and removeBlocks), when set.
  std::function<void(const Call&)> onCall;

  // An unknown name gets a default entry, so it counts as present, with no strength or defence and
  // material wood; for a missing object a test has to set present to false.
  FakeObject& of(const RenderObjectData& o) { return objects[o.name.c_str()]; }

  bool hasObject(const RenderObjectData& o) override { return of(o).present; }
  bool hasStrength(const RenderObjectData& o) override { return of(o).hasStrength; }
  float strength(const RenderObjectData& o) override { return of(o).strength; }
  // Writes v even when it returns false.
  bool defence(const RenderObjectData& o, float& v) override {
    v = of(o).defence;
    return of(o).hasDefence;
  }
  void setStrength(RenderObjectData& o, float v) override { of(o).strength = v; }
  lang::String material(const RenderObjectData& o) override {
    // This marker makes the query throw an exception naming the object instead of returning a
    // material.
    if (of(o).material == "<error>")
      lang::throwException(lang::Exception(lang::Format("material of {0}", o.name)));
    return of(o).material.c_str();
  }
  lang::String damageFactors(const RenderObjectData& o) override {
    return of(o).damageFactors.c_str();
  }
  bool usesLegacyCollisionPath(const RenderObjectData& o) override { return of(o).legacy; }
  void multipliers(const lang::String&, const lang::String&, float& d, float& v) override {
    d = damageMultiplier;
    v = velocityMultiplier;
  }
  float blockScore() override { return score; }
  void setBlockScore(float s) override { score = s; }
  void birdCollision(const lang::String& a, const lang::String& b, float impact,
                     float damage) override {
    record(Call{"birdCollision", a.c_str(), b.c_str(), impact, damage, false});
  }
  void blockCollision(const lang::String& a, const lang::String& b, float damage,
                      bool damaged) override {
    record(Call{"blockCollision", a.c_str(), b.c_str(), damage, 0.f, damaged});
  }
  void removeBlocks() override {
    // Counted before the hook runs, and not added to calls.
    ++removeBlocksCalls;
    if (onCall)
      onCall(Call{"removeBlocks", "", "", 0.f, 0.f, false});
  }
  void writeObjects(const std::vector<ObjectState>& written) override {
    for (const ObjectState& s : written) {
      states.push_back(s);
      FakeObject& f = of(*s.object);
      // std::to_string keeps six decimals, so 1.5 is stored as 1.500000.
      f.written["x"] = std::to_string(s.x);
      f.written["y"] = std::to_string(s.y);
      // Keys are set but not erased, so a frozen from an earlier write stays after a state that is
      // not frozen; velocities stay likewise.
      if (s.frozen)
        f.written["frozen"] = "true";
      if (s.hasVelocity) {
        f.written["xVel"] = std::to_string(s.xVel);
        f.written["yVel"] = std::to_string(s.yVel);
      }
      f.written["angle"] = std::to_string(s.angle);
      f.written["sleeping"] = s.sleeping ? "true" : "false";
    }
  }
  void writeJoints(const std::vector<JointState>& written) override {
    for (const JointState& j : written)
      jointWrites.push_back(j.joint->name.c_str());
  }
  void jointRemoved(const JointData& j) override { removedJoints.push_back(j.name.c_str()); }

private:
  void record(const Call& call) {
    // Stored first, so onCall finds this call at the back of calls.
    calls.push_back(call);
    if (onCall)
      onCall(call);
  }
};

} // namespace apptest

#endif
