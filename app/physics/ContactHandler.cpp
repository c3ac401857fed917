/*
 * Decides, from inside a running Box2D step, whether two objects collide and what their first
 * touch costs them. BeginContact sends an accepted pair down one of three routes, by whether none,
 * one or both are projectiles, and these read and write strength and score through PhysicsScripts.
 * An exception in either callback goes into error_, which silences further script calls until
 * raisePending rethrows it outside the step.
 */
#include "physics/ContactHandler.h"

#include <algorithm>
#include <cmath>

#include "physics/PhysicsNumbers.h"
#include "physics/PhysicsScripts.h"
#include "physics/PhysicsWorld.h"
#include "physics/RenderObjectData.h"
#include "physics/StaticAwake.h"

namespace {

// Impacts are scaled by 1/10, momenta by 0.1 (the float constant).
const double IMPACT_SCALE = 10.0;
const double MOMENTUM_SCALE = 0.1f;
const double SCORE_FACTOR = 10.0;
const double LEGACY_SLOWDOWN = 1.75;

// |v| m / 10 of a body.
double impactOf(const b2Body& body) {
  // A body of mass 5 at speed 20 has an impact of 20 * 5 / 10 = 10.
  return body.GetLinearVelocity().Length() * body.GetMass() / IMPACT_SCALE;
}

} // namespace

void ContactHandler::raisePending() {
  if (error_) {
    // error_ is emptied first because the rethrow leaves the method; otherwise the old error would
    // keep the rules silenced in later steps.
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}

void ContactHandler::EndContact(b2Contact* contact) { statics_.touched(*contact); }

void ContactHandler::BeginContact(b2Contact* contact) {
  // Comes before the early returns, so statics_ also hears of contacts made while loading, editing
  // or after an error.
  statics_.touched(*contact);
  if (error_ || world_.levelLoading() || world_.editing())
    return;
  RenderObjectData* a = objectOf(contact->GetFixtureA());
  RenderObjectData* b = objectOf(contact->GetFixtureB());
  if (!a || !b)
    return;
  try {
    collide(*contact, *a, *b);
  } catch (...) {
    error_ = std::current_exception();
  }
}

void ContactHandler::collide(b2Contact& contact, RenderObjectData& a, RenderObjectData& b) {
  PhysicsScripts& scripts = world_.scripts();
  PhysicsScripts::Reading reading(scripts, a.isBird || b.isBird ? "a projectile impact"
                                                                : "a block collision");
  if (!scripts.hasObject(a) || !scripts.hasObject(b))
    return;
  if (a.isBird && b.isBird)
    projectiles(a, b);
  else if (!a.isBird && !b.isBird)
    blocks(a, b);
  else if (a.isBird)
    projectileOnBlock(contact, a, b);
  else
    projectileOnBlock(contact, b, a);
}

void ContactHandler::projectiles(RenderObjectData& a, RenderObjectData& b) {
  // The faster body's impact; B's when both are as fast.
  const b2Body* fast = a.body->GetLinearVelocity().LengthSquared() >
                               b.body->GetLinearVelocity().LengthSquared()
                           ? a.body
                           : b.body;
  world_.scripts().birdCollision(a.name, b.name, static_cast<float>(impactOf(*fast)), 0.f);
}

// With strength 50 and defence 10, damage 30 leaves 30 and adds 20 to total; damage 80 leaves -20
// and adds 50, so a broken block counts for the strength it had. Damage equal to the defence
// returns true though it takes nothing. A block without a strength also returns true and leaves
// total alone.
bool ContactHandler::damageBlock(RenderObjectData& block, double damage, double& total) {
  PhysicsScripts& scripts = world_.scripts();
  if (!scripts.hasStrength(block))
    return true;
  float defence;
  double d = scripts.defence(block, defence) ? defence : 0.0;
  if (d > damage)
    return false;
  float strength = scripts.strength(block);
  float left = static_cast<float>(strength - (damage - d));
  scripts.setStrength(block, left);
  total += left < 0.f ? strength : damage - d;
  return true;
}

void ContactHandler::blocks(RenderObjectData& a, RenderObjectData& b) {
  PhysicsScripts& scripts = world_.scripts();
  // The vectors are subtracted before measuring: mass 2 at (10, 0) against mass 3 at (-5, 0) gives
  // 20 + 15 = 35 and a damage of 3.5, while equal momenta give 0.
  b2Vec2 momentum = a.body->GetMass() * a.body->GetLinearVelocity() -
                    b.body->GetMass() * b.body->GetLinearVelocity();
  double damage = MOMENTUM_SCALE * momentum.Length();
  float score = scripts.blockScore();
  double total = 0.0;
  bool damagedA = damageBlock(a, damage, total);
  bool damagedB = damageBlock(b, damage, total);
  scripts.blockCollision(a.name, b.name, static_cast<float>(damage), damagedA || damagedB);
  // Ten points for each whole unit taken from both blocks together: a total of 3.7 adds 30.
  if (total > 0.0)
    scripts.setBlockScore(static_cast<float>(score + SCORE_FACTOR * std::floor(total)));
}

void ContactHandler::projectileOnBlock(b2Contact& contact, RenderObjectData& bird,
                                       RenderObjectData& block) {
  PhysicsScripts& scripts = world_.scripts();
  lang::String material = scripts.material(block);
  lang::String factors = scripts.damageFactors(bird);
  float damageMultiplier, velocityMultiplier;
  scripts.multipliers(factors, material, damageMultiplier, velocityMultiplier);
  bool legacy = scripts.usesLegacyCollisionPath(bird);

  const b2Body& body = *bird.body;
  double mass = body.GetMass();
  double damage = impactOf(body) * damageMultiplier;
  double total = 0.0;
  if (scripts.hasObject(block) && scripts.hasStrength(block)) {
    float defence;
    double excess = damage - (scripts.defence(block, defence) ? defence : 0.0);
    // Without damage or mass nothing breaks (and nothing is divided by them).
    if (damage <= 0.0 || mass <= 0.0)
      excess = std::min(excess, 0.0);
    total = excess;
    if (excess > 0.0) {
      float strength = scripts.strength(block);
      float left = static_cast<float>(strength - excess);
      scripts.setStrength(block, left);
      if (left < 0.f) {
        b2Vec2 velocity = body.GetLinearVelocity();
        // With damage 50, strength 30 and no defence, left is -20. The usual path keeps 20 / 50 =
        // 0.4 of the velocity, times velocityMultiplier; the legacy path with mass 10 keeps 20 /
        // 10 / 50 * 10 * 1.75 = 0.7. The cap at 1 stops a large multiplier from speeding the bird
        // up.
        double factor = legacy
                            ? std::min(-left / mass / damage * IMPACT_SCALE * LEGACY_SLOWDOWN, 1.0)
                            : std::min((damage - strength) / damage * velocityMultiplier, 1.0);
        double vx = velocity.x * factor, vy = velocity.y * factor;
        // Infinite strengths or huge multipliers make no velocity the world can take.
        checkPhysicsNumber("blockTable.damageFactors", bird.name, "velocity x", vx);
        checkPhysicsNumber("blockTable.damageFactors", bird.name, "velocity y", vy);
        velocity.Set(static_cast<float>(vx), static_cast<float>(vy));
        // The legacy path changes the body inside the running step; the other waits until
        // PhysicsWorld::step has finished it and run removeBlocks.
        if (legacy) {
          world_.setVelocity(bird.name, math::float2(velocity.x, velocity.y));
        } else {
          world_.setPendingVelocity(bird, math::float2(velocity.x, velocity.y));
        }
        // Through the broken block without a response, for this step.
        contact.SetEnabled(false);
        total = strength;
      }
    }
  }
  scripts.birdCollision(bird.name, block.name, static_cast<float>(damage),
                        static_cast<float>(std::floor(total)));
}

// Asks the scripts for a material only when the object ignores immovable ones, so other objects
// cost no table read.
bool ContactHandler::ignores(RenderObjectData& object, RenderObjectData& other) {
  if (!object.ignoresImmovable)
    return false;
  PhysicsScripts::Reading reading(world_.scripts(), "the collision filter");
  return world_.scripts().material(other) == "immovable";
}

bool ContactHandler::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  RenderObjectData* a = objectOf(fixtureA);
  RenderObjectData* b = objectOf(fixtureB);
  if (!a || !b)
    return true;
  bool result = a->collides && b->collides;
  // After an error the flags alone decide, as another script call could throw again and replace
  // the first error.
  if (error_)
    return result;
  try {
    // Both materials are read, also when the answer is already no.
    if (ignores(*a, *b))
      result = false;
    if (ignores(*b, *a))
      result = false;
  } catch (...) {
    error_ = std::current_exception();
  }
  return result;
}
