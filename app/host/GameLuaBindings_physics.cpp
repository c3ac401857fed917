// The functions on objects and joints. Each reads its arguments, checks the
// numbers bound for the world (checkPhysicsNumber) before anything changes,
// has the physics world do the work and writes what the scripts see into
// objects.world and objects.joints.
#include "GameLuaBindings.h"

#include "host/GameLua.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"
#include "physics/PhysicsNumbers.h"
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace {

// The numbers every create function hands to the world.
void checkObject(const char* function, const ObjectDef& def) {
  // Position passes the default check, while density, friction and restitution name their own
  // kind. Sizes are left to the callers, since they differ by shape.
  checkPhysicsNumber(function, def.name, "x", def.x);
  checkPhysicsNumber(function, def.name, "y", def.y);
  checkPhysicsNumber(function, def.name, "density", def.density, PHYSICS_DENSITY);
  checkPhysicsNumber(function, def.name, "friction", def.friction, PHYSICS_AMOUNT);
  checkPhysicsNumber(function, def.name, "restitution", def.restitution, PHYSICS_AMOUNT);
}

} // namespace

// The create functions fetch this before they call the physics world, so a failure here leaves no
// object behind without a table.
lua::LuaTable GameLuaBindings::worldTable() { return host_.objectsTable().getTable("world"); }

// The table built here ends up in two places: under the object's name in objects.world for the
// scripts, and in object.table, through which setPosition and setRotation later update what the
// scripts read.
void GameLuaBindings::publishObject(lua::LuaTable& world, RenderObjectData& object,
                                    const ObjectDef& def, const char* type, float width,
                                    float height) {
  lua::LuaTable t(state());
  t.setString("name", def.name);
  t.setString("sprite", def.sprite);
  t.setString("type", type);
  t.setNumber("x", def.x);
  t.setNumber("y", def.y);
  // A negative height marks a circle. For a radius of 2, createCircle passes width 2 and height
  // -1, so the table gets radius = 2 and neither width nor height; a height of 0 would still take
  // the other branch.
  if (height < 0.f) {
    t.setNumber("radius", width);
  } else {
    t.setNumber("width", width);
    t.setNumber("height", height);
  }
  t.setNumber("angle", 0.f);
  t.setNumber("density", def.density);
  t.setNumber("friction", def.friction);
  t.setNumber("restitution", def.restitution);
  // The mass is no argument of the create functions, so it is asked of the physics world, which
  // must have made the object by now.
  t.setNumber("mass", host_.physics().mass(object));
  t.setNumber("xVel", 0.f);
  t.setNumber("yVel", 0.f);
  t.setNumber("z_order", def.zOrder);
  world.setTable(def.name, &t);
  object.table = t;
}

void GameLuaBindings::createBox(const lang::String& name, const lang::String& sprite, float x,
                                float y, float width, float height, float density,
                                float friction, float restitution, bool collides, bool isBird,
                                float zOrder) {
  ObjectDef def{name, sprite, x, y, density, friction, restitution, collides, isBird, zOrder};
  checkObject("createBox", def);
  checkPhysicsNumber("createBox", name, "width", width, PHYSICS_SIZE);
  checkPhysicsNumber("createBox", name, "height", height, PHYSICS_SIZE);
  lua::LuaTable world = worldTable();
  publishObject(world, host_.physics().createBox(def, width, height), def, "box", width, height);
}

void GameLuaBindings::createCircle(const lang::String& name, const lang::String& sprite, float x,
                                   float y, float radius, float density, float friction,
                                   float restitution, bool isBird, float zOrder) {
  // A circle takes no collides argument from the script; the fixed true fills that place in the
  // definition.
  ObjectDef def{name, sprite, x, y, density, friction, restitution, true, isBird, zOrder};
  checkObject("createCircle", def);
  checkPhysicsNumber("createCircle", name, "radius", radius, PHYSICS_SIZE);
  lua::LuaTable world = worldTable();
  publishObject(world, host_.physics().createCircle(def, radius), def, "circle", radius, -1.f);
}

// The outline comes from the vertices gathered by addVertex, not from width and height, which go
// into the scripts' table. The list is not emptied here, so a script calls clearVertices before it
// describes a different shape.
void GameLuaBindings::createPolygon(const lang::String& name, const lang::String& sprite,
                                    float x, float y, float width, float height, float density,
                                    float friction, float restitution, bool collides,
                                    bool isBird, float zOrder) {
  ObjectDef def{name, sprite, x, y, density, friction, restitution, collides, isBird, zOrder};
  checkObject("createPolygon", def);
  const lang::Array<math::float2>& v = host_.vertices();
  for (const math::float2& p : v) {
    checkPhysicsNumber("createPolygon", name, "vertex x", p.x);
    checkPhysicsNumber("createPolygon", name, "vertex y", p.y);
  }
  lua::LuaTable world = worldTable();
  publishObject(world, host_.physics().createPolygon(def, v.data(), v.size()), def, "polygon",
                width, height);
}

// createJoint(name, end1, end2, type, coordType [, x1, y1, x2, y2]): the
// fifth argument counts when it is a number or a text of one, rounded; a
// point missing or nil is 0. A distance joint needs two objects and sane
// points.
int GameLuaBindings::createJoint(lua::LuaState* state) {
  lang::String name = lua::stringArgument(*state, 1);
  lang::String end1 = lua::stringArgument(*state, 2);
  lang::String end2 = lua::stringArgument(*state, 3);
  float type = state->toNumber(4);
  lua_State* L = state->lua();
  // Adding 0.5 before floor rounds to the nearest whole number, halves going up: 1.4 gives 1, 1.5
  // gives 2 and -1.5 gives -1. An argument that lua_isnumber refuses gives 0.
  int coordType =
      lua_isnumber(L, 5) ? lua::truncateToInt(std::floor(lua_tonumber(L, 5) + 0.5f)) : 0;
  static const char* const POINT_NAMES[4] = {"x1", "y1", "x2", "y2"};
  float points[4];
  // The points sit in stack slots 6 to 9 as x1, y1, x2, y2. For type 1, the 0 that stands in for
  // an omitted point goes through the same check as a given number.
  for (int i = 0; i < 4; ++i) {
    points[i] = lua_isnoneornil(L, 6 + i) ? 0.f : state->toNumber(6 + i);
    if (type == 1.f)
      checkPhysicsNumber("createJoint", name, POINT_NAMES[i], points[i]);
  }
  lua::LuaTable joints = host_.objectsTable().getTable("joints");

  lua::LuaTable t(state);
  t.setString("name", name);
  t.setString("end1", end1);
  t.setString("end2", end2);
  t.setNumber("type", type);
  t.setNumber("coordType", static_cast<float>(coordType));
  // The world gets the points as read and answers with the ones to publish. If keys.written is
  // false, the new table holds no x1, y1, x2 or y2, so a script reading them finds nil.
  JointKeys keys = host_.physics().createJoint(name, end1, end2, type, coordType, points);
  if (keys.written) {
    t.setNumber("x1", keys.x1);
    t.setNumber("x2", keys.x2);
    t.setNumber("y1", keys.y1);
    t.setNumber("y2", keys.y2);
  }
  // The entry is stored after createJoint returns, so a joint that it refuses by throwing does not
  // show up in objects.joints.
  joints.setTable(name, &t);
  return 0;
}

void GameLuaBindings::destroyJoint(const lang::String& name) { host_.physics().destroyJoint(name); }

// The list belongs to the host and lasts between calls: a script clears it, adds the corners one
// by one, then calls createPolygon, which reads them in the order they were added.
void GameLuaBindings::clearVertices() { host_.vertices().clear(); }
void GameLuaBindings::addVertex(float x, float y) { host_.vertices().add(math::float2(x, y)); }

void GameLuaBindings::applyImpulse(const lang::String& name, float ix, float iy, float px,
                                   float py) {
  // The four numbers pass the check before the world is called, so one bad value means that no
  // impulse is applied.
  checkPhysicsNumber("applyImpulse", name, "impulse x", ix);
  checkPhysicsNumber("applyImpulse", name, "impulse y", iy);
  checkPhysicsNumber("applyImpulse", name, "point x", px);
  checkPhysicsNumber("applyImpulse", name, "point y", py);
  host_.physics().applyImpulse(name, math::float2(ix, iy), math::float2(px, py));
}

void GameLuaBindings::applyForce(const lang::String& name, float fx, float fy, float px,
                                 float py) {
  checkPhysicsNumber("applyForce", name, "force x", fx);
  checkPhysicsNumber("applyForce", name, "force y", fy);
  checkPhysicsNumber("applyForce", name, "point x", px);
  checkPhysicsNumber("applyForce", name, "point y", py);
  host_.physics().applyForce(name, math::float2(fx, fy), math::float2(px, py));
}

void GameLuaBindings::setPosition(const lang::String& name, float x, float y) {
  RenderObjectData& object = host_.physics().require("setPosition", name);
  checkPhysicsNumber("setPosition", name, "x", x);
  checkPhysicsNumber("setPosition", name, "y", y);
  host_.physics().setPosition(object, x, y);
  // The table is brought in line at once, so a script that reads x and y right after the call gets
  // the new place.
  object.table.setNumber("x", x);
  object.table.setNumber("y", y);
}

void GameLuaBindings::setRotation(const lang::String& name, float angle) {
  RenderObjectData& object = host_.physics().require("setRotation", name);
  checkPhysicsNumber("setRotation", name, "angle", angle);
  // The table receives the angle that the world's setRotation returns, not the argument, so the
  // scripts see the world's value if the two differ.
  object.table.setNumber("angle", host_.physics().setRotation(object, angle));
}

void GameLuaBindings::setVelocity(const lang::String& name, float vx, float vy) {
  checkPhysicsNumber("setVelocity", name, "velocity x", vx);
  checkPhysicsNumber("setVelocity", name, "velocity y", vy);
  host_.physics().setVelocity(name, math::float2(vx, vy));
}

void GameLuaBindings::setAngularVelocity(const lang::String& name, float w) {
  checkPhysicsNumber("setAngularVelocity", name, "angular velocity", w);
  host_.physics().setAngularVelocity(name, w);
}

void GameLuaBindings::removeObject(const lang::String& name) { host_.physics().removeObject(name); }

void GameLuaBindings::setSprite(const lang::String& name, const lang::String& sprite) {
  PhysicsWorld& physics = host_.physics();
  // require turns the name into the object and takes the function's name along; setMaterial,
  // setTexture, setSleeping and setObjectParameter follow the same pattern.
  physics.setSprite(physics.require("setSprite", name), sprite);
}

void GameLuaBindings::setMaterial(const lang::String& name, const lang::String& material) {
  PhysicsWorld::setMaterial(host_.physics().require("setMaterial", name), material);
}

void GameLuaBindings::setTexture(const lang::String& name, const lang::String& sheet) {
  PhysicsWorld& physics = host_.physics();
  physics.setTexture(physics.require("setTexture", name), sheet);
}

void GameLuaBindings::setSleeping(const lang::String& name, bool sleeping) {
  PhysicsWorld& physics = host_.physics();
  physics.setSleeping(physics.require("setSleeping", name), sleeping);
}

void GameLuaBindings::setObjectParameter(const lang::String& name, float parameter, float value) {
  PhysicsWorld& physics = host_.physics();
  // The script's number arrives as a float and is cut to a whole number, so 2.9 selects parameter
  // 2.
  physics.setObjectParameter(physics.require("setObjectParameter", name),
                             lua::truncateToInt(parameter), value);
}

float GameLuaBindings::getAngle(const lang::String& name) {
  // Read from the object itself, not from the angle key of its table, so a script's own write to
  // that key does not by itself change the answer.
  return host_.physics().require("getAngle", name).renderAngle;
}

// getWorldPoint(name, x, y) -> x, y
int GameLuaBindings::getWorldPoint(lua::LuaState* state) {
  lang::String name = lua::stringArgument(*state, 1);
  float x = state->toNumber(2), y = state->toNumber(3);
  PhysicsWorld& physics = host_.physics();
  math::float2 p = physics.worldPoint(physics.require("getWorldPoint", name), x, y);
  // x is pushed first, and the returned 2 tells Lua that the top two stack values are the results,
  // in that order.
  lua::pushNumber(*state, p.x);
  lua::pushNumber(*state, p.y);
  return 2;
}
