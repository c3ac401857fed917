/*
 * Owns the Box2D world and the named records and joints around it, and turns uneven frame times
 * into fixed steps. A create call makes the record first and its body second; the fixture points
 * back to the record, which is how contacts find it. advance runs the steps that are due, keeps
 * the last two poses of each awake object, blends them for drawing and hands the results to the
 * scripts. Creating, removing and moving objects is refused while Box2D is stepping, so the
 * scripts' chance to do so is removeBlocks, between steps.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "game/Resources.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/System.h"
#include "physics/ContactHandler.h"
#include "physics/PhysicsScripts.h"
#include "physics/PolygonCheck.h"
#include "res/RegistrySource.h"

const float PhysicsWorld::STEP = 1.0f / 30.0f;
const float PhysicsWorld::HISTORY_WINDOW = 2.0f / 30.0f;
const float PhysicsWorld::STEPPING_TIME_LIMIT = 0.1f;

namespace {

const float PI = 3.1415927f;
const float TWO_PI = 6.2831855f;
// Dynamic objects this far below the ground line are frozen.
const float FROZEN_DEPTH = 20.f;
// Moving: squared speed and angular velocity above these.
const float MOVING_SPEED_SQUARED = 9.f;
const float MOVING_TURN = 0.1f;
const float ROLLING_DIVISOR = 400.f;

// atan2 of the rotation's first column: the body's angle in (-pi, pi].
float angleOf(const b2Body& body) {
  const b2Rot& q = body.GetTransform().q;
  // The body's own GetAngle keeps counting full turns as it spins. This angle does not, so
  // interpolate need correct by one turn at most.
  return std::atan2(q.s, q.c);
}

b2Vec2 vec(math::float2 v) { return b2Vec2(v.x, v.y); }

// The distance joints' spring: 4 Hz, damping ratio 0.5.
const float SPRING_FREQUENCY = 4.0f;
const float SPRING_DAMPING_RATIO = 0.5f;

// A dynamic body whose fixtures give it no positive mass gets mass 1, centred
// on its origin and without rotational inertia, as Box2D did up to 2.3; 2.4
// leaves it massless, and gravity then never moves it.
void keepMassPositive(b2Body& body) {
  // Written as a negation so that a NaN mass is replaced too.
  if (body.GetType() == b2_dynamicBody && !(body.GetMass() > 0.f)) {
    const b2MassData unit{1.f, b2Vec2_zero, 0.f};
    body.SetMassData(&unit);
  }
}

float inverseMass(const b2Body& body) {
  const float m = body.GetMass();
  // A static body reports mass 0 and gets an inverse of 0, which makes it immovable in axialMass.
  return m > 0.f ? 1.f / m : 0.f;
}

// The inverse of the rotational inertia about the centre of mass (GetInertia
// is about the origin).
float inverseInertia(const b2Body& body) {
  const b2Vec2 c = body.GetLocalCenter();
  // Parallel axis theorem: the inertia about the origin exceeds the one about the centre by m *
  // |c|^2. The test below covers static bodies and those given unit mass by keepMassPositive,
  // whose inertia is 0 and which therefore do not turn.
  const float i = body.GetInertia() - body.GetMass() * b2Dot(c, c);
  return i > 0.f ? 1.f / i : 0.f;
}

// The mass that the joint moves along its axis: both bodies' masses and
// their rotational inertias at the anchors, as the solver reckons it.
float axialMass(b2DistanceJoint& joint) {
  const b2Body& a = *joint.GetBodyA();
  const b2Body& b = *joint.GetBodyB();
  const b2Vec2 ra = b2Mul(a.GetTransform().q, joint.GetLocalAnchorA() - a.GetLocalCenter());
  const b2Vec2 rb = b2Mul(b.GetTransform().q, joint.GetLocalAnchorB() - b.GetLocalCenter());
  b2Vec2 u = b.GetWorldCenter() + rb - a.GetWorldCenter() - ra;
  const float length = u.Length();
  // Anchors closer than the slop have no usable direction. A zero axis drops the rotational terms,
  // leaves the plain masses and avoids dividing by a length near 0.
  u = length > b2_linearSlop ? (1.f / length) * u : b2Vec2_zero;
  const float ca = b2Cross(ra, u), cb = b2Cross(rb, u);
  // Inverse masses add up: two bodies of mass 2 joined at their centres give 0.5 + 0.5 = 1, so
  // mass 1; a static body and one of mass 2 give 0.5, so mass 2. Two static bodies give 0, and
  // with it a spring without stiffness.
  const float inverse = inverseMass(a) + inverseInertia(a) * ca * ca + inverseMass(b) +
                        inverseInertia(b) * cb * cb;
  return inverse > 0.f ? 1.f / inverse : 0.f;
}

// Stiffness and damping of the joint's spring from the bodies as they are
// now: the spring keeps its frequency and damping ratio whatever the bodies'
// types, masses and poses.
void tuneSpring(const JointData& record) {
  // The cast is unchecked: record.joint must be set, and createJoint makes no other kind than
  // distance joints. Callers test for null first.
  b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(record.joint);
  const float mass = axialMass(joint);
  // At 4 Hz omega is about 25.1, so an axial mass of 1 gets a stiffness near 632 and, with ratio
  // 0.5, a damping near 25.1.
  const float omega = 2.f * b2_pi * record.frequency;
  joint.SetStiffness(mass * omega * omega);
  joint.SetDamping(2.f * mass * record.dampingRatio * omega);
}

// Starts fetching the bytes from p on, a hint only. Inlined where it is
// used: the compiler takes a called prefetch for a call without effect and
// drops it.
[[gnu::always_inline]] inline void prefetch(const void* p, size_t size) {
  for (size_t offset = 0; offset < size; offset += 64)
    __builtin_prefetch(static_cast<const char*>(p) + offset);
}

// For the loops over every object, which would otherwise wait for each
// record and each body in turn: the record eight ahead of object i and the
// body four ahead (whose record came four loops ago).
[[gnu::always_inline]] inline void prefetchAhead(const std::vector<RenderObjectData*>& list,
                                                 size_t i) {
  if (i + 8 < list.size())
    prefetch(list[i + 8], sizeof(RenderObjectData));
  // Unlike the prefetch itself, reading the body pointer is a real load from the record, so the
  // index must be in range and the record alive.
  if (i + 4 < list.size())
    prefetch(list[i + 4]->body, sizeof(b2Body));
}

} // namespace

// Gravity points along positive y, so greater y is lower, as the frozen test in report assumes.
// One ContactHandler serves as both listener and filter and is installed before any body exists,
// so no contact bypasses its rules.
PhysicsWorld::PhysicsWorld(PhysicsScripts* scripts, const RegistrySource* registry)
    : scripts_(scripts), registry_(registry), contacts_(new ContactHandler(*this, statics_)),
      world_(new b2World(b2Vec2(0.f, 20.f))), listedStale_(true), clock_(lang::currentTimeMicros),
      accumulator_(0.f), historySlot_(0),
      levelLimitLeft_(0), levelLimitRight_(0), editing_(false), levelLoading_(false) {
  world_->SetAllowSleeping(true);
  world_->SetContactListener(contacts_.get());
  world_->SetContactFilter(contacts_.get());
}

PhysicsWorld::~PhysicsWorld() {
  // The world goes first because its fixtures hold raw pointers to the records deleted below.
  world_.reset();
  for (Objects::Iterator it(objects_); it.next();)
    delete it.value();
}

bool PhysicsWorld::locked() const { return world_->IsLocked(); }

// Script functions called from a contact can end up here in the middle of a step. The exception
// then travels back to ContactHandler, which keeps it until the step is over.
void PhysicsWorld::checkUnlocked(const char* function) const {
  if (world_->IsLocked())
    lang::throwFormatted("{0}: the physics world is stepping; change objects in removeBlocks",
                         function);
}

RenderObjectData& PhysicsWorld::require(const char* function, const lang::String& name) const {
  RenderObjectData* object = objects_.get(name);
  if (!object)
    lang::throwFormatted("{0}: no object named \"{1}\"", function, name);
  return *object;
}

// Objects.

RenderObjectData& PhysicsWorld::addObject(const ObjectDef& def, const char* function) {
  checkUnlocked(function);
  game::Resources* resources = resourcesOf(registry_);
  // An object of the same name is replaced, and joints that name it go too. The new record has no
  // body until addBody runs, while most other methods use the body without a test, so every caller
  // must go on to addBody.
  removeObject(def.name);
  RenderObjectData* object = new RenderObjectData;
  objects_.put(def.name, object);
  listedStale_ = true;
  object->name = def.name;
  object->spriteName = def.sprite;
  // Both poses start at the same place, so the first interpolation does not sweep the object in
  // from somewhere else.
  object->history[0] = object->history[1] = Pose{def.x, def.y, 0.f};
  object->renderX = def.x;
  object->renderY = def.y;
  object->zOrder = def.zOrder;
  object->collides = def.collides;
  object->isBird = def.isBird;
  if (resources) {
    object->sprite.set(resources, def.sprite);
    // A missing sprite is only noted; the object is still created. An empty sprite name means none
    // was wanted.
    if (!def.sprite.empty() && !object->sprite.get())
      resources->noteMissingSprite(lang::String(), def.sprite);
  }
  return *object;
}

void PhysicsWorld::addBody(RenderObjectData& object, const ObjectDef& def, const b2Shape& shape) {
  b2BodyDef bodyDef;
  bodyDef.type = def.density == 0.f ? b2_staticBody : b2_dynamicBody;
  bodyDef.position.Set(def.x, def.y);
  bodyDef.angularDamping = 1.0f;
  bodyDef.allowSleep = true;
  bodyDef.awake = true;
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = def.density;
  fixture.friction = def.friction;
  fixture.restitution = def.restitution;
  // ContactHandler::objectOf turns this back into the record, so the record must stay at its
  // address for as long as the body lives.
  fixture.userData.pointer = reinterpret_cast<uintptr_t>(&object);
  object.body = world_->CreateBody(&bodyDef);
  object.body->CreateFixture(&fixture);
  // Has to follow CreateFixture, which works out the mass from the shape and density and would
  // undo an earlier correction.
  keepMassPositive(*object.body);
  statics_.made(*object.body);
}

RenderObjectData& PhysicsWorld::createBox(const ObjectDef& def, float width, float height) {
  RenderObjectData& object = addObject(def, "createBox");
  b2PolygonShape shape;
  // Box2D takes half extents: a box 4 wide is passed as 2.
  shape.SetAsBox(width / 2, height / 2);
  addBody(object, def, shape);
  return object;
}

RenderObjectData& PhysicsWorld::createCircle(const ObjectDef& def, float radius) {
  RenderObjectData& object = addObject(def, "createCircle");
  b2CircleShape shape;
  shape.m_radius = radius;
  addBody(object, def, shape);
  object.radius = radius;
  // Circles collide whatever the definition says, overriding the flag that addObject copied.
  object.collides = true;
  object.isRound = true;
  // A z-order from 999 up to but not including 1000 marks a circle that passes through immovable
  // material; ContactHandler::ignores reads the flag.
  object.ignoresImmovable = def.zOrder >= 999.f && def.zOrder < 1000.f;
  if (def.isBird)
    object.body->SetAngularDamping(2.0f);
  return object;
}

RenderObjectData& PhysicsWorld::createPolygon(const ObjectDef& def, const math::float2* vertices,
                                              int count) {
  // Refused before anything changes.
  checkPolygon(def.name, vertices, count);
  RenderObjectData& object = addObject(def, "createPolygon");
  b2Vec2 points[b2_maxPolygonVertices];
  for (int i = 0; i < count; ++i)
    points[i] = vec(vertices[i]);
  b2PolygonShape shape;
  shape.Set(points, count);
  addBody(object, def, shape);
  if (def.isBird)
    object.body->SetAngularDamping(2.0f);
  return object;
}

float PhysicsWorld::mass(const RenderObjectData& object) const { return object.body->GetMass(); }

void PhysicsWorld::removeObject(const lang::String& name) {
  if (RenderObjectData* object = objects_.get(name)) {
    checkUnlocked("removeObject");
    // Box2D destroys the joints attached to a body along with it. The joint records then hold dead
    // pointers, so the loop below drops them by name without touching the joints.
    statics_.destroyBody(*object->body);
    objects_.remove(name);
    listedStale_ = true;
    // pending_ holds raw pointers, and step would write through this one after the delete. The
    // flag guarantees that find succeeds.
    if (object->hasPendingVelocity)
      pending_.erase(std::find(pending_.begin(), pending_.end(), object));
    delete object;
  }
  // Runs even when no such object exists, since joint records without a Box2D joint may name
  // anything. After a drop the next record moves into slot i, so i stays put.
  for (int i = 0; i < joints_.size();) {
    if (joints_[i].end1 == name || joints_[i].end2 == name)
      dropJoint(i);
    else
      ++i;
  }
}

void PhysicsWorld::dropJoint(int index) {
  // Copied because removeAt ends the life of the listed record, while the scripts still need its
  // name. The list is already consistent if jointRemoved throws.
  JointData joint = joints_[index];
  joints_.removeAt(index);
  scripts_->jointRemoved(joint);
}

// Empties everything at once. Unlike removeObject it does not report the dropped joints to the
// scripts, and the Box2D joints go with their bodies.
void PhysicsWorld::clear() {
  checkUnlocked("loadLevel");
  for (Objects::Iterator it(objects_); it.next();) {
    statics_.destroyBody(*it.value()->body);
    delete it.value();
  }
  objects_.clear();
  listedStale_ = true;
  pending_.clear();
  joints_.clear();
}

// A flat copy of the map's values, rebuilt only after objects were added or removed, because the
// loops of every frame walk it. Code that changes objects_ must set listedStale_, or those loops
// would use deleted records.
const std::vector<RenderObjectData*>& PhysicsWorld::listed() {
  if (listedStale_) {
    listed_.clear();
    for (Objects::Iterator it(objects_); it.next();)
      listed_.push_back(it.value());
    listedStale_ = false;
  }
  return listed_;
}

// Changing objects.

void PhysicsWorld::applyImpulse(const lang::String& name, math::float2 impulse,
                                math::float2 point) {
  // An unknown name is ignored here and in the next three methods, unlike in createJoint, where
  // require throws. The last argument wakes a sleeping body.
  if (RenderObjectData* object = objects_.get(name))
    object->body->ApplyLinearImpulse(vec(impulse), vec(point), true);
}

void PhysicsWorld::applyForce(const lang::String& name, math::float2 force, math::float2 point) {
  if (RenderObjectData* object = objects_.get(name))
    object->body->ApplyForce(vec(force), vec(point), true);
}

void PhysicsWorld::setVelocity(const lang::String& name, math::float2 velocity) {
  if (RenderObjectData* object = objects_.get(name))
    object->body->SetLinearVelocity(vec(velocity));
}

void PhysicsWorld::setAngularVelocity(const lang::String& name, float velocity) {
  if (RenderObjectData* object = objects_.get(name))
    object->body->SetAngularVelocity(velocity);
}

void PhysicsWorld::setPendingVelocity(RenderObjectData& object, math::float2 velocity) {
  object.pendingVelocity = velocity;
  // One entry per object, however many blocks it breaks in a step; the latest velocity wins.
  if (!object.hasPendingVelocity)
    pending_.push_back(&object);
  object.hasPendingVelocity = true;
}

void PhysicsWorld::setPosition(RenderObjectData& object, float x, float y) {
  checkUnlocked("setPosition");
  object.body->SetTransform(b2Vec2(x, y), object.body->GetAngle());
  // Both poses and the drawn position move together, so the object jumps to its new place instead
  // of being drawn sliding there.
  for (Pose& pose : object.history) {
    pose.x = x;
    pose.y = y;
  }
  object.renderX = x;
  object.renderY = y;
}

float PhysicsWorld::setRotation(RenderObjectData& object, float angle) {
  checkUnlocked("setRotation");
  // fmod keeps the sign of the angle, so negative results are lifted by a full turn: -1.571
  // becomes 4.712.
  float a = std::fmod(angle, TWO_PI);
  if (a < 0.f)
    a += TWO_PI;
  object.body->SetTransform(object.body->GetPosition(), a);
  object.history[0].angle = object.history[1].angle = a;
  object.renderAngle = a;
  return a;
}

void PhysicsWorld::setSleeping(RenderObjectData& object, bool sleeping) {
  statics_.setAwake(*object.body, !sleeping);
}

void PhysicsWorld::setObjectParameter(RenderObjectData& object, int parameter, float value) {
  if (parameter == 1) {
    object.inBirdPass = value >= 1.f && value < 2.f;
  } else if (parameter == 2) {
    checkUnlocked("setObjectParameter");
    const b2BodyType type = value == 0.f ? b2_staticBody : b2_dynamicBody;
    // Without this, setting the same type again would do needless work in statics_.
    if (object.body->GetType() == type)
      return;
    statics_.setType(*object.body, type);
    // An object created with density 0 has no mass to regain when it becomes dynamic, so it gets
    // mass 1 here.
    keepMassPositive(*object.body);
  }
}

// Any other name leaves the material as it was. The value selects the entry of
// FrameReport::rolling that report raises.
void PhysicsWorld::setMaterial(RenderObjectData& object, const lang::String& material) {
  if (material == "wood")
    object.material = MATERIAL_WOOD;
  else if (material == "rock")
    object.material = MATERIAL_ROCK;
  else if (material == "light")
    object.material = MATERIAL_LIGHT;
}

void PhysicsWorld::setSprite(RenderObjectData& object, const lang::String& sprite) {
  object.sprite.set(resourcesOf(registry_), sprite);
}

void PhysicsWorld::setTexture(RenderObjectData& object, const lang::String& sheet) {
  game::Resources* resources = resourcesOf(registry_);
  // An unknown sheet throws before the texture changes; setSprite makes no such test.
  if (!resources || !resources->spriteSheets().get(sheet))
    lang::throwFormatted("setTexture: no sprite sheet named \"{0}\"", sheet);
  object.texture.set(resources, sheet);
}

math::float2 PhysicsWorld::worldPoint(const RenderObjectData& object, float x, float y) const {
  b2Vec2 p = object.body->GetWorldPoint(b2Vec2(x, y));
  return math::float2(p.x, p.y);
}

void PhysicsWorld::setMaxTranslation(float limit) { b2SetMaxTranslation(limit); }

// Joints.

JointKeys PhysicsWorld::createJoint(const lang::String& name, const lang::String& end1,
                                    const lang::String& end2, float type, int coordType,
                                    const float* points) {
  JointData joint;
  joint.name = name;
  joint.end1 = end1;
  joint.end2 = end2;
  joint.coordType = coordType;
  joint.frequency = SPRING_FREQUENCY;
  joint.dampingRatio = SPRING_DAMPING_RATIO;
  // For a type other than 1 written stays false: the record is listed without a Box2D joint, and
  // its ends need not exist.
  JointKeys keys{false, 0.f, 0.f, 0.f, 0.f};
  if (type == 1.f) {
    // Box2D would link the joint into the body's list twice.
    if (end1 == end2)
      lang::throwFormatted("createJoint: \"{0}\" joins \"{1}\" to itself", name, end1);
    // Both ends are looked up and the lock is tested before anything is created, so a failure
    // leaves neither a joint nor a record.
    b2Body* a = require("createJoint", end1).body;
    b2Body* b = require("createJoint", end2).body;
    checkUnlocked("createJoint");
    const b2Vec2 pa = a->GetPosition(), pb = b->GetPosition();
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.collideConnected = false;
    const b2Vec2 p1 = points ? b2Vec2(points[0], points[1]) : b2Vec2_zero;
    const b2Vec2 p2 = points ? b2Vec2(points[2], points[3]) : b2Vec2_zero;
    keys.written = true;
    switch (coordType) {
    case 0:
      def.localAnchorA.SetZero();
      def.localAnchorB.SetZero();
      def.length = (pb - pa).Length();
      keys = JointKeys{true, pa.x, pa.y, pb.x, pb.y};
      break;
    case 1:
      // World points; the anchors are plain differences (no rotation).
      def.localAnchorA = p1 - pa;
      def.localAnchorB = p2 - pb;
      def.length = (p2 - p1).Length();
      keys = JointKeys{true, p1.x, p1.y, p2.x, p2.y};
      break;
    case 2:
      def.localAnchorA = p1;
      def.localAnchorB = p2;
      // The points are local to their bodies, so each is rotated and moved into the world before
      // the rest length is measured.
      def.length = (b2Mul(b->GetTransform(), p2) - b2Mul(a->GetTransform(), p1)).Length();
      keys = JointKeys{true, p1.x, p1.y, p2.x, p2.y};
      break;
    default:
      def.localAnchorA.SetZero();
      def.localAnchorB.SetZero();
      // The rest length is 1 however far apart the bodies are, so the spring pulls or pushes them
      // towards that distance.
      def.length = 1.f;
      keys = JointKeys{true, pa.x, pa.y, pb.x, pb.y};
      break;
    }
    joint.joint = world_->CreateJoint(&def);
    // Needs the finished joint, whose anchors and bodies it reads. step repeats it, because masses
    // and poses change later.
    tuneSpring(joint);
  }
  joints_.add(joint);
  return keys;
}

void PhysicsWorld::destroyJoint(const lang::String& name) {
  // Only the first record of that name goes. The Box2D joint is destroyed before its record, which
  // holds the pointer to it.
  for (int i = 0; i < joints_.size(); ++i) {
    if (joints_[i].name == name) {
      if (b2Joint* joint = joints_[i].joint) {
        checkUnlocked("destroyJoint");
        statics_.destroyJoint(*joint);
      }
      dropJoint(i);
      return;
    }
  }
}

// The frame.

bool PhysicsWorld::step() {
  for (const JointData& joint : joints_)
    if (joint.joint)
      tuneSpring(joint);
  statics_.beforeStep();
  world_->Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  statics_.afterStep();
  // Paid for before anything below can throw, so a script error does not make the same stretch of
  // time run twice.
  accumulator_ -= STEP;
  contacts_->raisePending();
  // The world is unlocked again, so scripts may remove objects here. Pending velocities come
  // afterwards, when removeObject has taken the removed ones out of pending_.
  scripts_->removeBlocks();
  for (RenderObjectData* object : pending_) {
    // Set directly: a sleeping body stays asleep.
    if (object->body->GetType() != b2_staticBody)
      object->body->SetLinearVelocity(vec(object->pendingVelocity));
    object->hasPendingVelocity = false;
  }
  pending_.clear();
  // True when at most two steps' time is left, that is, when this pose can still be one of the
  // last two. With 5.5 steps due, the fourth leaves 1.5 and the fifth 0.5, and both return true;
  // the first three do not and save the walk over the objects.
  return accumulator_ <= HISTORY_WINDOW;
}

void PhysicsWorld::record() {
  // All objects share the slot number, so it flips once per recorded step, before any pose is
  // written.
  historySlot_ = 1 - historySlot_;
  const std::vector<RenderObjectData*>& list = listed();
  for (size_t i = 0; i < list.size(); ++i) {
    prefetchAhead(list, i);
    if (awake(*list[i]))
      recordPose(*list[i]);
  }
}

void PhysicsWorld::recordPose(RenderObjectData& object) {
  b2Body& body = *object.body;
  object.history[historySlot_] = Pose{body.GetPosition().x, body.GetPosition().y, angleOf(body)};
  // Bullets get continuous collision against dynamic bodies too, which keeps fast projectiles from
  // passing through blocks between steps.
  if (object.isBird && body.GetMass() != 0.f)
    body.SetBullet(true);
}

void PhysicsWorld::interpolate(RenderObjectData& object, float alpha) const {
  const Pose& now = object.history[historySlot_];
  const Pose& old = object.history[1 - historySlot_];
  // An alpha of 0 shows the older pose and 1 the newer, so drawing trails the simulation by up to
  // one step.
  object.renderX = (1.f - alpha) * old.x + alpha * now.x;
  object.renderY = (1.f - alpha) * old.y + alpha * now.y;
  float from = old.angle;
  // Across +-pi the short way: the old angle a full turn toward the new one.
  if (!(std::fabs(now.angle - from) < PI))
    from += from < now.angle ? TWO_PI : from > now.angle ? -TWO_PI : 0.f;
  object.renderAngle = (1.f - alpha) * from + alpha * now.angle;
}

// recorded: the frame's steps recorded the awake objects' poses last, so the
// newest pose holds the body's angle as it is now.
void PhysicsWorld::report(RenderObjectData& object, bool isAwake, bool recorded,
                          FrameReport& frame) {
  b2Body& body = *object.body;
  ObjectState state;
  state.object = &object;
  state.x = object.renderX;
  state.y = object.renderY;
  float mass = body.GetMass();
  // Mass 0 excludes static bodies, which may lie outside the level.
  state.frozen = mass != 0.f && (object.renderY > FROZEN_DEPTH ||
                                 object.renderX < static_cast<float>(levelLimitLeft_) ||
                                 object.renderX > static_cast<float>(levelLimitRight_));
  const b2Vec2 v = body.GetLinearVelocity();
  float w = body.GetAngularVelocity();
  // This is the squared speed, so moving is set above 3 units per second.
  float speed = v.x * v.x + v.y * v.y;
  if (speed > 0.f && !object.isBird)
    frame.movingZeroTolerance = true;
  if (speed > MOVING_SPEED_SQUARED || w > MOVING_TURN)
    frame.moving = true;
  frame.awake = true;
  state.hasVelocity = object.isBird;
  state.xVel = v.x;
  state.yVel = v.y;
  if (object.isRound && !object.isBird && object.material > MATERIAL_NONE &&
      object.material <= MATERIAL_LIGHT) {
    // A ball of mass 4 and radius 2 turning at 10 gives 4 * 2 * 10 / 400 = 0.2. The loudest ball
    // of each material counts, up to 1.
    float r = std::min(mass * (object.radius * std::fabs(w) / ROLLING_DIVISOR), 1.f);
    frame.rolling[object.material] = std::max(frame.rolling[object.material], r);
  }
  // Remembering this gives an object that fell asleep one last report, with sleeping set; after
  // that advance skips it.
  object.wasAwake = isAwake;
  state.angle = recorded && object.wasAwake ? object.history[historySlot_].angle : angleOf(body);
  state.sleeping = !object.wasAwake;
  states_.push_back(state);
}

FrameReport PhysicsWorld::advance(float dt) {
  // A dt of 0.05 on an empty accumulator runs one step and leaves 0.0167, so alpha is 0.5.
  accumulator_ += dt;
  const int64_t start = clock_();
  const int64_t limit = static_cast<int64_t>(STEPPING_TIME_LIMIT * 1e6f);
  // The poses of the last step run are recorded once the steps are over, in
  // the same walk over the objects as their report; nothing moves them in
  // between. Those of an earlier step, before the next one.
  bool owed = false;
  int steps = 0;
  for (; accumulator_ >= STEP; ++steps) {
    // Steps this slow cannot keep up with the clock: the world falls behind
    // it, the whole steps not yet run are dropped, and the last step run is
    // the newest recorded pose.
    if (steps > 0 && clock_() - start >= limit) {
      // With 5.5 steps still due, 5 are dropped and 0.5 stays for the interpolation.
      accumulator_ = std::fmod(accumulator_, STEP);
      owed = true;
      break;
    }
    if (owed)
      record();
    owed = step();
  }
  world_->ClearForces();

  FrameReport frame{false, false, false, {0.f, 0.f, 0.f, 0.f}};
  const float alpha = accumulator_ / STEP;
  states_.clear();
  // Does what record would have done before its loop; recordPose below then fills the new slot. If
  // no step ran, the slot stays and only alpha moves on.
  if (owed)
    historySlot_ = 1 - historySlot_;
  // Fetched after the steps, since removeBlocks may have deleted objects during them.
  const std::vector<RenderObjectData*>& list = listed();
  for (size_t i = 0; i < list.size(); ++i) {
    prefetchAhead(list, i);
    RenderObjectData& object = *list[i];
    const bool isAwake = awake(object);
    if (isAwake) {
      if (owed)
        recordPose(object);
      interpolate(object, alpha);
    }
    if (isAwake || object.wasAwake)
      report(object, isAwake, steps > 0, frame);
  }
  if (!states_.empty())
    scripts_->writeObjects(states_);
  jointStates_.clear();
  for (const JointData& joint : joints_) {
    // Joints with coordType 2 were given points local to their bodies, so their tables are not
    // overwritten with world anchors.
    if (joint.joint && joint.coordType != 2) {
      b2Vec2 a = joint.joint->GetAnchorA(), b = joint.joint->GetAnchorB();
      // Points into joints_, so the entry is good only until that list changes; it is rebuilt each
      // frame and passed on at once.
      jointStates_.push_back(JointState{&joint, a.x, a.y, b.x, b.y});
    }
  }
  if (!jointStates_.empty())
    scripts_->writeJoints(jointStates_);
  return frame;
}
