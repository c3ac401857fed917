#ifndef APP_PHYSICS_PHYSICSWORLD_H
#define APP_PHYSICS_PHYSICSWORLD_H

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "lang/Array.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "math/float2.h"
#include "physics/PhysicsScripts.h"
#include "physics/RenderObjectData.h"
#include "physics/StaticAwake.h"

class b2World;
class ContactHandler;
class RegistrySource;

// What every create function takes.
struct ObjectDef {
  lang::String name;
  lang::String sprite;
  float x, y;
  float density, friction, restitution;
  bool collides, isBird;
  float zOrder;
};

// What a frame's steps found in the objects they reported.
struct FrameReport {
  bool moving;             // some body faster than 3 units/s or turning faster than 0.1
  bool awake;              // some body awake
  bool movingZeroTolerance; // some non-projectile moving at all
  float rolling[4];        // the loudest rolling amount per Material, 0 to 1
};

// The Lua keys "x1", "y1", "x2", "y2" of a new joint, when it has them.
struct JointKeys {
  bool written;
  float x1, y1, x2, y2;
};

// The game's physics world: named objects (one body and fixture each),
// joints between them, the collision rules (ContactHandler) and the frame's
// fixed 1/30 s steps. Gravity is (0, 20): y grows downward. Main thread only.
//
// The world is locked while it steps, that is while the collision rules call
// the scripts: creating, removing, moving or re-typing a body and creating or
// destroying a joint then throws lang::Exception "{function}: the physics
// world is stepping; change objects in removeBlocks", a script error for the
// script that asked.
class PhysicsWorld {
public:
  using Objects = lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String>>;

  static const float STEP;           // 1/30 s
  static const float HISTORY_WINDOW; // 2/30 s
  // A frame runs no further step once its steps have taken this long (s).
  static const float STEPPING_TIME_LIMIT;
  enum { VELOCITY_ITERATIONS = 10, POSITION_ITERATIONS = 10 };

  // scripts and registry are not owned and must outlive the world; without
  // a registry objects get no sprites or textures.
  PhysicsWorld(PhysicsScripts* scripts, const RegistrySource* registry);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // New objects. A name in use is removed first (removeObject). Density 0
  // makes a static body; a dynamic body has mass 1 when its density gives it
  // none. A polygon takes 3 to 8 body-local vertices forming a convex
  // polygon in either turning order, no two closer than 0.025; collinear
  // ones on an edge are dropped; anything else throws lang::Exception
  // "createPolygon: ..." naming the object.
  RenderObjectData& createBox(const ObjectDef& def, float width, float height);
  RenderObjectData& createCircle(const ObjectDef& def, float radius);
  RenderObjectData& createPolygon(const ObjectDef& def, const math::float2* vertices, int count);
  // The body's mass, 0 for a static body.
  float mass(const RenderObjectData& object) const;
  // Destroys the object's body (with its physics joints) and record, and
  // drops every joint record naming it as an end, whether the object existed
  // or not.
  void removeObject(const lang::String& name);
  // Every object and joint goes (level loading).
  void clear();

  RenderObjectData* find(const lang::String& name) const { return objects_.get(name); }
  // The object, or lang::Exception "{function}: no object named \"{name}\"".
  RenderObjectData& require(const char* function, const lang::String& name) const;
  const Objects& objects() const { return objects_; }

  // Nothing for a name without an object or for a static body. Impulses and
  // forces wake the body; velocities leave a sleeping body asleep.
  void applyImpulse(const lang::String& name, math::float2 impulse, math::float2 point);
  void applyForce(const lang::String& name, math::float2 force, math::float2 point);
  void setVelocity(const lang::String& name, math::float2 velocity);
  void setAngularVelocity(const lang::String& name, float velocity);

  // The velocity that the body gets once the current step has finished.
  void setPendingVelocity(RenderObjectData& object, math::float2 velocity);

  // Moves the body and both recorded poses and the drawn pose.
  void setPosition(RenderObjectData& object, float x, float y);
  // Turns them to angle folded into [0, 2 pi); returns the folded angle.
  float setRotation(RenderObjectData& object, float angle);
  void setSleeping(RenderObjectData& object, bool sleeping);
  // Whether the body is awake, static ones by StaticAwake's rule.
  bool awake(const RenderObjectData& object) const { return statics_.awake(*object.body); }
  // 1: inBirdPass = (value truncated == 1); 2: value 0 static, else dynamic
  // (with mass 1 when its density gives it none); other parameters nothing.
  void setObjectParameter(RenderObjectData& object, int parameter, float value);
  // "wood", "rock" or "light"; anything else leaves the material.
  static void setMaterial(RenderObjectData& object, const lang::String& material);
  // The registry's sprite of that name (none when there is none).
  void setSprite(RenderObjectData& object, const lang::String& sprite);
  // The image of that sprite sheet; lang::Exception "setTexture: no sprite
  // sheet named \"{sheet}\"" when there is none.
  void setTexture(RenderObjectData& object, const lang::String& sheet);
  // The body-local point in world coordinates.
  math::float2 worldPoint(const RenderObjectData& object, float x, float y) const;

  // A joint record; type 1 makes a distance joint between the bodies of end1
  // and end2, which must exist: a spring of 4 Hz and damping ratio 0.5
  // whatever their types and masses become. coordType 0: anchors at the body
  // origins; 1: points are world anchors (x1, y1, x2, y2); 2: points are
  // body-local anchors; other values: body origins, rest length 1. points
  // may be null for coordType 0. A distance joint from an object to itself
  // throws lang::Exception "createJoint: \"{name}\" joins \"{end1}\" to
  // itself" before anything changes.
  JointKeys createJoint(const lang::String& name, const lang::String& end1,
                        const lang::String& end2, float type, int coordType, const float* points);
  // Drops the first joint record of that name and its physics joint.
  void destroyJoint(const lang::String& name);
  const lang::Array<JointData>& joints() const { return joints_; }

  // One frame: fixed steps of STEP for the time accumulated (removeBlocks
  // after each, then pending velocities), the drawn poses interpolated
  // between the two newest recorded ones, and the state of every awake (or
  // just fallen asleep) object and of the joints written to the scripts. An
  // error raised by the scripts while the world stepped is thrown once the
  // step has finished. Once the frame's steps have taken
  // STEPPING_TIME_LIMIT by the clock, the whole steps still owed are
  // dropped: a world too big to step in real time runs slower than the
  // clock, a step a frame, instead of three or four slow steps in every
  // frame.
  FrameReport advance(float dt);

  // The clock of the stepping time limit, in microseconds; the engine's
  // (lang::currentTimeMicros) unless set.
  using Clock = std::function<int64_t()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }

  // The per-step translation limit of every body.
  static void setMaxTranslation(float limit);

  // Collisions change nothing and call nothing while either is set.
  void setEditing(bool on) { editing_ = on; }
  bool editing() const { return editing_; }
  void setLevelLoading(bool on) { levelLoading_ = on; }
  bool levelLoading() const { return levelLoading_; }
  // Dynamic objects beyond these x bounds are reported frozen.
  void setLevelLimits(int left, int right) {
    levelLimitLeft_ = left;
    levelLimitRight_ = right;
  }
  int levelLimitLeft() const { return levelLimitLeft_; }
  int levelLimitRight() const { return levelLimitRight_; }

  float accumulator() const { return accumulator_; }
  // Drops the time not yet stepped (a new level).
  void resetAccumulator() { accumulator_ = 0.f; }
  int historySlot() const { return historySlot_; }
  b2World& world() { return *world_; }
  PhysicsScripts& scripts() { return *scripts_; }
  bool locked() const;

private:
  RenderObjectData& addObject(const ObjectDef& def, const char* function);
  void addBody(RenderObjectData& object, const ObjectDef& def, const class b2Shape& shape);
  void checkUnlocked(const char* function) const;
  void dropJoint(int index);
  // One step; true when its poses are to be recorded (record).
  bool step();
  // The poses of the awake objects into the next history slot; recordPose
  // for one object, once the slot has moved on.
  void record();
  void recordPose(RenderObjectData& object);
  void interpolate(RenderObjectData& object, float alpha) const;
  void report(RenderObjectData& object, bool isAwake, bool recorded, FrameReport& frame);
  // The objects in the table's order, listed again after objects were added
  // or removed.
  const std::vector<RenderObjectData*>& listed();

  PhysicsScripts* scripts_;
  const RegistrySource* registry_;
  StaticAwake statics_;
  std::unique_ptr<ContactHandler> contacts_;
  std::unique_ptr<b2World> world_;
  Objects objects_;
  std::vector<RenderObjectData*> listed_;
  bool listedStale_; // objects added or removed since listed_ was made
  std::vector<RenderObjectData*> pending_; // those with hasPendingVelocity
  lang::Array<JointData> joints_;
  Clock clock_;
  // The frame's write-back.
  std::vector<ObjectState> states_;
  std::vector<JointState> jointStates_;
  float accumulator_;
  int historySlot_;
  int levelLimitLeft_, levelLimitRight_;
  bool editing_, levelLoading_;
};

#endif
