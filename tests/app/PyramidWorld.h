#ifndef APP_TEST_PYRAMIDWORLD_H
#define APP_TEST_PYRAMIDWORLD_H

// A 300-box pyramid on a static ground, hit by a projectile, with the game's
// Lua side (objects.world, objects.joints, the collision functions), and the
// same bodies in a bare b2World without listener or filter. Nothing breaks
// (the blocks' strength is out of reach), so both worlds move alike. Shared
// by the write-back test and bench/physics_frame.cpp.
#include <map>
#include <memory>
#include <string>

#include <box2d/box2d.h>

#include "host/LuaPhysicsScripts.h"
#include "host/ScriptCallbacks.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "physics/PhysicsWorld.h"

namespace pyramid {

const int ROWS = 24; // 24 + 23 + ... + 1 = 300 boxes
// Boxes rest this far apart: twice the polygon radius less the linear slop.
const float GAP = 2 * b2_polygonRadius - b2_linearSlop;
const float PITCH = 1.f + GAP;
const float GROUND_HALF_WIDTH = 40.f, GROUND_HALF_HEIGHT = 5.f;
const b2Vec2 BIRD_VELOCITY(40.f, 0.f);
// The variant with joints: distance joints "j0" ... from box k to box k + ROWS
// (the box resting on it, or on the next row's first boxes), coordType k % 3.
const int JOINTS = 48;
const b2Vec2 JOINT_OFFSET(0.f, -0.25f); // world points (coordType 1), local anchors (2)

// Calls body(name, x, y, density, radius) for the ground, the pyramid's
// boxes (radius 0) and the projectile "bird".
template <class F>
void eachBody(F body) {
  body("ground", 0.f, 5.f, 0.f, 0.f);
  int n = 0;
  for (int row = 0; row < ROWS; ++row)
    for (int i = 0; i < ROWS - row; ++i)
      body(("box" + std::to_string(n++)).c_str(), (i - (ROWS - row - 1) * 0.5f) * PITCH,
           -(0.5f + GAP) - row * PITCH, 1.f, 0.f);
  body("bird", -25.f, -3.f, 5.f, 0.5f);
}

// Calls joint(name, end1, end2, coordType) for the joints of the variant.
template <class F>
void eachJoint(F joint) {
  for (int k = 0; k < JOINTS; ++k)
    joint("j" + std::to_string(k), "box" + std::to_string(k), "box" + std::to_string(k + ROWS),
          k % 3);
}

const char* const SCRIPT =
    "objects.world = {}\n"
    "objects.joints = {}\n"
    "scoreTable = { blocks = { score = 0 } }\n"
    "blockTable = { damageFactors = { normal = {\n"
    "  damageMultiplier = { wood = 1 }, velocityMultiplier = { wood = 1 } } } }\n"
    "hits = 0\n"
    "function birdCollision(a, b, impact, damage) hits = hits + 1 end\n"
    "function blockCollision(a, b, damage, damaged) hits = hits + 1 end\n"
    "function removeBlocks() end\n";

inline void compile(lua::LuaTable& t, const std::string& source) {
  io::ByteArrayInputStream in(source.data(), static_cast<int>(source.size()));
  t.compile(in);
}

// The game's world with its Lua side, objects and joints made as the
// script functions make them.
struct GameWorld {
  lua::LuaState state;
  lua::LuaTable host{&state};
  lua::LuaTable objects{&state};
  ScriptCallbacks callbacks;
  LuaPhysicsScripts scripts{host, objects, callbacks};
  PhysicsWorld world{&scripts, nullptr};

  explicit GameWorld(bool joints = false) {
    host.setTable("objects", &objects);
    compile(host, SCRIPT);
    lua::LuaTable tables = objects.getTable("world");
    eachBody([&](const char* name, float x, float y, float density, float radius) {
      ObjectDef def{name, "", x, y, density, 0.5f, 0.f, true, radius > 0.f, 0.f};
      RenderObjectData& o = radius > 0.f ? world.createCircle(def, radius)
                            : density == 0.f
                                ? world.createBox(def, 2 * GROUND_HALF_WIDTH, 2 * GROUND_HALF_HEIGHT)
                                : world.createBox(def, 1.f, 1.f);
      compile(host, std::string("objects.world['") + name + "'] = { name = '" + name +
                        "', material = 'wood', strength = 1e9, damageFactors = 'normal' }");
      o.table = tables.getTable(name);
    });
    world.setVelocity("bird", math::float2(BIRD_VELOCITY.x, BIRD_VELOCITY.y));
    if (joints)
      eachJoint([&](const std::string& name, const std::string& a, const std::string& b,
                    int coordType) { addJoint(name, a, b, coordType); });
  }

  // As createJoint(name, a, b, 1, coordType, points) does.
  void addJoint(const std::string& name, const std::string& a, const std::string& b,
                int coordType) {
    b2Vec2 pa = world.find(a.c_str())->body->GetPosition();
    b2Vec2 pb = world.find(b.c_str())->body->GetPosition();
    float points[4] = {pa.x + JOINT_OFFSET.x, pa.y + JOINT_OFFSET.y, pb.x + JOINT_OFFSET.x,
                       pb.y + JOINT_OFFSET.y};
    if (coordType == 2) {
      points[0] = points[2] = JOINT_OFFSET.x;
      points[1] = points[3] = JOINT_OFFSET.y;
    }
    JointKeys keys = world.createJoint(name.c_str(), a.c_str(), b.c_str(), 1.f, coordType, points);
    lua::LuaTable t(&state);
    t.setString("name", name.c_str());
    t.setString("end1", a.c_str());
    t.setString("end2", b.c_str());
    t.setNumber("type", 1.f);
    t.setNumber("coordType", static_cast<float>(coordType));
    t.setNumber("x1", keys.x1);
    t.setNumber("x2", keys.x2);
    t.setNumber("y1", keys.y1);
    t.setNumber("y2", keys.y2);
    objects.getTable("joints").setTable(name.c_str(), &t);
  }
};

// The bare world: the same bodies and joints, no listener, no filter. The
// joints' springs are tuned once, as the game tunes them before every step.
inline std::unique_ptr<b2World> bareWorld(bool joints = false) {
  std::unique_ptr<b2World> world(new b2World(b2Vec2(0.f, 20.f)));
  std::map<std::string, b2Body*> bodies;
  eachBody([&](const char* name, float x, float y, float density, float radius) {
    b2BodyDef bd;
    bd.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
    bd.position.Set(x, y);
    bd.angularDamping = radius > 0.f ? 2.f : 1.f;
    bd.bullet = radius > 0.f; // as the game's frame makes projectiles
    b2Body* body = world->CreateBody(&bd);
    b2PolygonShape box;
    b2CircleShape circle;
    circle.m_radius = radius;
    if (density == 0.f)
      box.SetAsBox(GROUND_HALF_WIDTH, GROUND_HALF_HEIGHT);
    else
      box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fd;
    fd.shape = radius > 0.f ? static_cast<b2Shape*>(&circle) : &box;
    fd.density = density;
    fd.friction = 0.5f;
    body->CreateFixture(&fd);
    if (radius > 0.f)
      body->SetLinearVelocity(BIRD_VELOCITY);
    bodies[name] = body;
  });
  if (joints)
    eachJoint([&](const std::string&, const std::string& a, const std::string& b,
                  int coordType) {
      b2DistanceJointDef def;
      def.bodyA = bodies[a];
      def.bodyB = bodies[b];
      b2Vec2 pa = def.bodyA->GetPosition(), pb = def.bodyB->GetPosition();
      if (coordType != 0) // the offset world points and local anchors alike
        def.localAnchorA = def.localAnchorB = JOINT_OFFSET;
      def.length = (pb - pa).Length();
      b2LinearStiffness(def.stiffness, def.damping, 4.f, 0.5f, def.bodyA, def.bodyB);
      world->CreateJoint(&def);
    });
  return world;
}

} // namespace pyramid

#endif
