#ifndef APP_PHYSICS_RENDEROBJECTDATA_H
#define APP_PHYSICS_RENDEROBJECTDATA_H

#include "game/SpriteProvider.h"
#include "lang/String.h"
#include "lua/LuaEntryHint.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "res/SheetLink.h"

class b2Body;

// One pose of a body: position in world units, angle in radians.
struct Pose {
  float x, y, angle;
};

// Rolling-sound classes of an object.
enum Material { MATERIAL_NONE = 0, MATERIAL_WOOD = 1, MATERIAL_ROCK = 2, MATERIAL_LIGHT = 3 };

// One named game object: a body of the physics world with what the game
// draws and reports of it. The world owns the record and its body.
struct RenderObjectData {
  RenderObjectData();

  Pose history[2];         // the two newest recorded poses, see PhysicsWorld::advance
  int material;            // Material
  lua::LuaTable table;     // objects.world[name], kept by the script host
  math::float2 pendingVelocity;
  lang::String name;
  lang::String spriteName; // as created, for saving
  b2Body* body;
  game::SpriteLink sprite;
  SheetLink texture;       // the sheet drawn through the sprite as a mask
  float radius;            // circles; -1 for boxes and polygons
  float renderX, renderY, renderAngle;
  float zOrder;
  bool hasPendingVelocity;
  bool wasAwake;
  bool collides;
  bool isBird;
  bool isRound;
  bool inBirdPass;
  bool ignoresImmovable;
};

// A joint between two named objects; joint is null when no physics joint was
// made (types other than 1). A distance joint is a spring of this frequency
// and damping ratio, its stiffness and damping set from the joined bodies'
// masses before every step.
struct JointData {
  JointData()
      : joint(nullptr), coordType(0), frequency(0.f), dampingRatio(0.f) {}

  lang::String name, end1, end2;
  class b2Joint* joint;
  int coordType;
  float frequency;    // Hz
  float dampingRatio;
  // Where the frame's write-back found objects.joints[name].
  mutable lua::LuaEntryHint writeBack;
};

#endif
