/*
 * Starts a record without a body; one must be attached before PhysicsWorld::awake, which
 * dereferences it, is called.
 */
#include "physics/RenderObjectData.h"

RenderObjectData::RenderObjectData()
    : history{{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}}, material(MATERIAL_NONE), pendingVelocity(0.f, 0.f),
      body(nullptr), radius(-1.f), renderX(0.f), renderY(0.f), renderAngle(0.f), zOrder(0.f),
      hasPendingVelocity(false), wasAwake(false), collides(true),
      isBird(false), isRound(false), inBirdPass(false), ignoresImmovable(false) {}
