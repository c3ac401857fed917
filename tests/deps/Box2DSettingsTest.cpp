// The physics settings the game is tuned for, as the built Box2D sees them.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace {

// The maximum translation is a global of the library, so a test that changes it has to put 2 back
// for the tests that run after it, however its scope ends.
struct MaxTranslationGuard {
  ~MaxTranslationGuard() { b2SetMaxTranslation(2.0f); }
};

// The box is 1 by 1, as SetAsBox takes half sizes, and has a mass of 1. The world owns the
// returned body, and the fixture keeps its own copy of the local shape.
b2Body* makeBox(b2World& world, b2Vec2 velocity) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.linearVelocity = velocity;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  body->CreateFixture(&box, 1.0f);
  return body;
}

} // namespace

TEST(Box2DSettings, ChangedConstants) {
  EXPECT_FLOAT_EQ(b2_linearSlop, 0.05f);
  EXPECT_FLOAT_EQ(b2_polygonRadius, 0.1f);
  EXPECT_FLOAT_EQ(b2_linearSleepTolerance, 0.1f);
  EXPECT_FLOAT_EQ(b2_timeToSleep, 0.25f);
  b2PolygonShape box;
  box.SetAsBox(1.0f, 1.0f);
  // A new shape takes its radius from b2_polygonRadius, which is twice the linear slop: 2 * 0.05.
  EXPECT_FLOAT_EQ(box.m_radius, 0.1f);
}

TEST(Box2DSettings, OtherConstantsKeepTheirValues) {
  EXPECT_FLOAT_EQ(b2_lengthUnitsPerMeter, 1.0f);
  EXPECT_FLOAT_EQ(b2_aabbExtension, 0.1f);
  EXPECT_FLOAT_EQ(b2_maxLinearCorrection, 0.2f);
  EXPECT_FLOAT_EQ(b2_angularSlop, 2.0f / 180.0f * b2_pi);
  EXPECT_FLOAT_EQ(b2_angularSleepTolerance, 2.0f / 180.0f * b2_pi);
  EXPECT_FLOAT_EQ(b2_maxRotation, 0.5f * b2_pi);
  EXPECT_EQ(b2_maxPolygonVertices, 8);
}

TEST(Box2DSettings, MaximumTranslationChangesWhileRunning) {
  MaxTranslationGuard guard;
  EXPECT_FLOAT_EQ(b2_maxTranslation, 2.0f);
  EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 4.0f);

  b2World world(b2Vec2(0.0f, 0.0f));
  b2Body* body = makeBox(world, b2Vec2(300.0f, 0.0f)); // 10 units per 1/30 s step
  world.Step(1.0f / 30.0f, 10, 10);
  // The step of 10 units is longer than the maximum, so it is cut to 2.
  EXPECT_NEAR(body->GetPosition().x, 2.0f, 1e-4f);

  b2SetMaxTranslation(5.0f);
  EXPECT_FLOAT_EQ(b2_maxTranslationSquared, 25.0f);
  // Box2D cuts a step by scaling the velocity itself, which left 60 here. Without setting it again
  // the body would move only 2 more; now 10 is cut to 5, and 2 + 5 gives 7.
  body->SetLinearVelocity(b2Vec2(300.0f, 0.0f));
  world.Step(1.0f / 30.0f, 10, 10);
  EXPECT_NEAR(body->GetPosition().x, 7.0f, 1e-4f);
}

TEST(Box2DSettings, BodyAtRestSleepsAfterAQuarterSecond) {
  b2World world(b2Vec2(0.0f, 0.0f));
  // Slower than the sleep tolerance of 0.1, faster than Box2D's stock 0.01.
  b2Body* body = makeBox(world, b2Vec2(0.05f, 0.0f));
  const float dt = 0.1f;
  int steps = 0;
  // The bound ends the loop if the body never sleeps; steps is then 100 and the check fails.
  while (body->IsAwake() && steps < 100) {
    world.Step(dt, 10, 10);
    ++steps;
  }
  // Asleep once 0.25 s of rest has passed: after the third step of 0.1 s
  // (Box2D's stock half second would take five).
  EXPECT_EQ(steps, 3);
}

TEST(Box2DSettings, VelocityLeavesASleepingBodyAsleepAndImpulsesWake) {
  b2World world(b2Vec2(0.0f, 0.0f));
  b2Body* body = makeBox(world, b2Vec2(0.0f, 0.0f));
  // Putting a body to sleep also clears its velocities, so this has to come before they are set.
  body->SetAwake(false);

  body->SetLinearVelocity(b2Vec2(3.0f, -1.0f));
  body->SetAngularVelocity(2.0f);
  EXPECT_FALSE(body->IsAwake());
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 3.0f);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, -1.0f);
  EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.0f);
  world.Step(1.0f / 30.0f, 10, 10);
  EXPECT_FALSE(body->IsAwake());
  EXPECT_FLOAT_EQ(body->GetPosition().x, 0.0f); // asleep: not moved

  body->ApplyLinearImpulse(b2Vec2(1.0f, 0.0f), body->GetWorldCenter(), true);
  EXPECT_TRUE(body->IsAwake());
  // Asleep again, so that the force is seen to wake the body by itself.
  body->SetAwake(false);
  body->ApplyForce(b2Vec2(1.0f, 0.0f), body->GetWorldCenter(), true);
  EXPECT_TRUE(body->IsAwake());
}
