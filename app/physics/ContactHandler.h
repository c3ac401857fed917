#ifndef APP_PHYSICS_CONTACTHANDLER_H
#define APP_PHYSICS_CONTACTHANDLER_H

#include <exception>

#include <box2d/box2d.h>

class PhysicsWorld;
class StaticAwake;
struct RenderObjectData;

// The collision rules of the game's world: which objects may touch
// (ShouldCollide) and what a beginning contact does (BeginContact): damage
// lowers the objects' "strength", block-on-block damage raises the block
// score, a projectile breaking a block passes through it slowed down, and
// the scripts hear of every impact through birdCollision and blockCollision.
//
// Nothing may unwind through b2World::Step: the first error that the
// scripts raise is kept, the rules stop calling the scripts for the rest of
// the step (contacts then follow the collides flags alone), and
// raisePending() throws it after the step.
class ContactHandler : public b2ContactListener, public b2ContactFilter {
public:
  // statics hears of every contact that begins or ends.
  ContactHandler(PhysicsWorld& world, StaticAwake& statics) : world_(world), statics_(statics) {}

  void BeginContact(b2Contact* contact) override;
  // A contact that stops touching or is destroyed while touching.
  void EndContact(b2Contact* contact) override;
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

  // Throws the kept error, if any, and forgets it.
  void raisePending();

  // The object whose fixture this is, or null.
  static RenderObjectData* objectOf(b2Fixture* fixture) {
    return reinterpret_cast<RenderObjectData*>(fixture->GetUserData().pointer);
  }

private:
  void collide(b2Contact& contact, RenderObjectData& a, RenderObjectData& b);
  void projectiles(RenderObjectData& a, RenderObjectData& b);
  void blocks(RenderObjectData& a, RenderObjectData& b);
  void projectileOnBlock(b2Contact& contact, RenderObjectData& bird, RenderObjectData& block);
  // Lowers the block's strength by damage less its defence; false when the
  // defence exceeds damage. total grows by what was taken.
  bool damageBlock(RenderObjectData& block, double damage, double& total);
  bool ignores(RenderObjectData& object, RenderObjectData& other);

  PhysicsWorld& world_;
  StaticAwake& statics_;
  std::exception_ptr error_;
};

#endif
