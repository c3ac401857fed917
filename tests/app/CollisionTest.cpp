// The collision rules in a real world: two overlapping bodies stepped once.
#include <cmath>
#include <ostream>
#include <string>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "FakeScripts.h"
#include "physics/ContactHandler.h"
#include "physics/PhysicsWorld.h"

using apptest::Call;
using apptest::FakeObject;
using apptest::FakeScripts;

namespace {

// Scope guard for a limit that is set through a static function and so is shared by every world.
// The destructor puts back 2.0 rather than the value found on entry, so guards must not be nested.
// It also runs when an ASSERT returns early or an exception leaves the test.
struct MaxTranslation {
  explicit MaxTranslation(float v) { PhysicsWorld::setMaxTranslation(v); }
  ~MaxTranslation() { PhysicsWorld::setMaxTranslation(2.0f); }
};

// Fills ObjectDef by position, so a change in the order of its fields has to be followed here.
// Density comes before the two flags, and the defaults give a colliding object at z order 0.
ObjectDef def(const char* name, float x, float y, float density, bool isBird, bool collides = true,
              float zOrder = 0.f) {
  return ObjectDef{name, "", x, y, density, 0.5f, 0.f, collides, isBird, zOrder};
}

// NAN stands for "the object has no such value": the has-flag becomes false and the number is
// stored as 0. That is why cases built with block(N) expect a strength of 0 after the step.
FakeObject block(float strength, float defence = NAN) {
  FakeObject o;
  o.hasStrength = !std::isnan(strength);
  o.strength = o.hasStrength ? strength : 0.f;
  o.hasDefence = !std::isnan(defence);
  o.defence = o.hasDefence ? defence : 0.f;
  return o;
}

FakeObject bird(bool legacy) {
  FakeObject o;
  o.legacy = legacy;
  return o;
}

// One row of the rule table: the setup of both bodies first, then what one step must leave behind.
// Rows are written positionally, so a new field has to be added to every row in the same place.
struct DamageCase {
  const char* what;
  // "a" at (0, 0) moving at va, "b" at (0.9, 0) moving at vb; 1 x 1 boxes,
  // density 0 static.
  bool birdA, birdB;
  float densityA, densityB;
  float va, vb; // along x
  FakeObject a, b;
  float damageMultiplier, velocityMultiplier;
  // Expected.
  const char* function;
  float x, y; // impact or damage, damage (birdCollision) or damaged as 0/1
  float strengthA, strengthB;
  // A value of 100 also means that the rule awards nothing, which OneStep treats differently for
  // blockCollision; see the score check there.
  float score;    // from 100
  float birdVelX; // x velocity of "a" after the step; NAN: not checked
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so it has to stay in the same namespace as DamageCase. Without it the row would be shown as raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class Damage : public ::testing::TestWithParam<DamageCase> {};

// Builds the row's two bodies, lets them meet in a single step, then compares the one recorded
// script call, the strengths and score left in the fake, and optionally the velocity of "a".
TEST_P(Damage, OneStep) {
  const DamageCase& c = GetParam();
  // Declared before the world, so the limit is restored only after the world has been destroyed.
  MaxTranslation fast(10.f);
  FakeScripts scripts;
  scripts.objects["a"] = c.a;
  scripts.objects["b"] = c.b;
  scripts.score = 100.f;
  scripts.damageMultiplier = c.damageMultiplier;
  scripts.velocityMultiplier = c.velocityMultiplier;
  // The score the callback sets is overwritten by the rule.
  scripts.onCall = [&](const Call& call) {
    if (call.function == "blockCollision")
      scripts.score = 999.f;
  };
  // The world receives a pointer to the scripts, so it is declared after them and is destroyed
  // first.
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, c.densityA, c.birdA), 1.f, 1.f);
  // Centres 0.9 apart with half widths of 0.5 leave an overlap of 0.1, so the bodies already touch
  // when the step begins.
  world.createBox(def("b", 0.9f, 0.f, c.densityB, c.birdB), 1.f, 1.f);
  world.setVelocity("a", math::float2(c.va, 0.f));
  world.setVelocity("b", math::float2(c.vb, 0.f));

  world.advance(PhysicsWorld::STEP);

  // Exactly one call is required, which also rules out a second report of the same contact. It is
  // an ASSERT because the next line indexes the list.
  ASSERT_EQ(scripts.calls.size(), 1u) << c.what;
  const Call& call = scripts.calls[0];
  EXPECT_EQ(call.function, c.function) << c.what;
  // With one projectile the order of the arguments is part of the rule. The rows always make "a"
  // the projectile; a row with only birdB set would need the two names swapped here.
  if (c.birdA != c.birdB) {
    EXPECT_EQ(call.a, "a") << c.what; // the projectile first
    EXPECT_EQ(call.b, "b") << c.what;
  } else {
    // With two bodies of the same kind, either order is accepted.
    EXPECT_EQ(call.a + call.b == "ab" || call.a + call.b == "ba", true) << c.what;
  }
  EXPECT_NEAR(call.x, c.x, 1e-4f) << c.what;
  if (call.function == "blockCollision") {
    EXPECT_EQ(call.damaged, c.y != 0.f) << c.what;
  } else {
    // Compared exactly, unlike the impact, so the damage expected in a row has to be a value the
    // rule reaches without rounding.
    EXPECT_EQ(call.y, c.y) << c.what;
  }
  EXPECT_NEAR(scripts.objects["a"].strength, c.strengthA, 1e-4f) << c.what;
  EXPECT_NEAR(scripts.objects["b"].strength, c.strengthB, 1e-4f) << c.what;
  // Where the rule awards points, its own total must replace the callback's 999: "block on block"
  // loses 3 strength and ends at 100 + 3 * 10 = 130. Where it awards none, the 999 has to survive,
  // because the rule must not write the old score back.
  EXPECT_EQ(scripts.score, c.score == 100.f && call.function == "blockCollision" ? 999.f : c.score)
      << c.what;
  if (!std::isnan(c.birdVelX)) {
    EXPECT_NEAR(world.find("a")->body->GetLinearVelocity().x, c.birdVelX, 1e-3f) << c.what;
  }
}

// Serves two purposes in the table: as the last value of a row it skips the velocity check, and
// inside block() it means no strength.
const float N = NAN;

// A 1 x 1 box has a mass equal to its density, and a static body has mass 0. So in "projectiles"
// the impact is 5 * 1 / 10 = 0.5 from the faster "b", not 3 * 2 / 10 = 0.6 from the heavier "a".
// The damage passed to birdCollision stops at the strength the block had, in whole numbers:
// strength 9.5 hit by 10 reports 9, yet the strength itself falls the full 10 to -0.5. Below the
// defence the difference is passed as a negative number, 10 - 12 = -2, and the strength stays.
INSTANTIATE_TEST_SUITE_P(
    Rules, Damage,
    ::testing::Values(
        // Both projectiles: the faster body's |v| m / 10, nothing else changes.
        DamageCase{"projectiles", true, true, 2.f, 1.f, 3.f, -5.f, bird(false), bird(false), 1, 1,
                   "birdCollision", 0.5f, 0.f, 0.f, 0.f, 100.f, N},
        // Blocks: D = 0.1 |ma va - mb vb| = 5; a takes 5 - 2, b has no strength.
        DamageCase{"block on block", false, false, 1.f, 0.f, 50.f, 0.f, block(10.f, 2.f),
                   block(N), 1, 1, "blockCollision", 5.f, 1.f, 7.f, 0.f, 130.f, N},
        DamageCase{"defences above D", false, false, 1.f, 0.f, 50.f, 0.f, block(10.f, 6.f),
                   block(10.f, 7.f), 1, 1, "blockCollision", 5.f, 0.f, 10.f, 10.f, 100.f, N},
        // A block of strength 2 broken by 5 adds 2 to the total.
        DamageCase{"block breaks", false, false, 1.f, 0.f, 50.f, 0.f, block(2.f), block(N), 1, 1,
                   "blockCollision", 5.f, 1.f, -3.f, 0.f, 120.f, N},
        // Projectile on block: I = 100 * 1 / 10 = 10.
        DamageCase{"D equals defence", true, false, 1.f, 0.f, 100.f, 0.f, bird(false),
                   block(5.f, 10.f), 1, 1, "birdCollision", 10.f, 0.f, 0.f, 5.f, 100.f, N},
        DamageCase{"D below defence", true, false, 1.f, 0.f, 100.f, 0.f, bird(false),
                   block(5.f, 12.f), 1, 1, "birdCollision", 10.f, -2.f, 0.f, 5.f, 100.f, N},
        DamageCase{"damage multiplier", true, false, 1.f, 0.f, 100.f, 0.f, bird(false),
                   block(50.f), 2.5f, 1, "birdCollision", 25.f, 25.f, 0.f, 25.f, 100.f, N},
        // Legacy: f = 9 / 1 / 10 * 10 * 1.75 = 15.75, at most 1: through at full speed.
        DamageCase{"legacy break", true, false, 1.f, 0.f, 100.f, 0.f, bird(true), block(1.f), 1, 1,
                   "birdCollision", 10.f, 1.f, 0.f, -9.f, 100.f, 100.f},
        // Legacy: f = 0.5 / 1 / 10 * 10 * 1.75 = 0.875 at once.
        DamageCase{"legacy slows", true, false, 1.f, 0.f, 100.f, 0.f, bird(true), block(9.5f), 1,
                   1, "birdCollision", 10.f, 9.f, 0.f, -0.5f, 100.f, 87.5f},
        // Pending: h = (10 - 4) / 10 * 0.5 = 0.3, given after the step.
        DamageCase{"pending break", true, false, 1.f, 0.f, 100.f, 0.f, bird(false), block(4.f), 1,
                   0.5f, "birdCollision", 10.f, 4.f, 0.f, -6.f, 100.f, 30.f},
        // No damage (D = 0): a negative defence breaks nothing and divides by nothing.
        DamageCase{"D zero, negative defence", true, false, 1.f, 0.f, 100.f, 0.f, bird(false),
                   block(4.f, -3.f), 0.f, 1, "birdCollision", 0.f, 0.f, 0.f, 4.f, 100.f, N}));

TEST(Collision, EqualSpeedsTakeBodyB) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 2.f, true), 1.f, 1.f);
  world.createBox(def("b", 0.9f, 0.f, 1.f, true), 1.f, 1.f);
  // Both speeds are 3 in different directions, so only the tie rule decides. The masses 2 and 1
  // differ, which makes the impact 0.6 or 0.3 and shows whose mass was used.
  world.setVelocity("a", math::float2(3.f, 0.f));
  world.setVelocity("b", math::float2(0.f, -3.f));
  world.advance(PhysicsWorld::STEP);
  ASSERT_EQ(scripts.calls.size(), 1u);
  // Which object is passed second is not fixed, so the mass is looked up by the name in the call.
  float massB = world.find(scripts.calls[0].b.c_str())->body->GetMass();
  EXPECT_NEAR(scripts.calls[0].x, 3.f * massB / 10.f, 1e-5f);
}

// Runs the same collision twice, first with the loading flag and then with the editing flag, each
// set before the bodies exist.
TEST(Collision, NothingWhileLoadingOrEditing) {
  for (int flag = 0; flag < 2; ++flag) {
    FakeScripts scripts;
    scripts.objects["a"] = block(10.f);
    PhysicsWorld world(&scripts, nullptr);
    (flag ? world.setEditing(true) : world.setLevelLoading(true));
    world.createBox(def("a", 0.f, 0.f, 1.f, false), 1.f, 1.f);
    world.createBox(def("b", 0.9f, 0.f, 0.f, false), 1.f, 1.f);
    // The same speed costs a block 5 - 2 = 3 strength in "block on block", so an unchanged
    // strength of 10 shows that the rules were held back.
    world.setVelocity("a", math::float2(50.f, 0.f));
    world.advance(PhysicsWorld::STEP);
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_EQ(scripts.objects["a"].strength, 10.f);
  }
}

TEST(Collision, ObjectWithoutTableIsIgnored) {
  FakeScripts scripts;
  // Has to be cleared explicitly: objects with no entry at all still produce calls, as
  // EqualSpeedsTakeBodyB shows. One side without a table is enough to silence the pair.
  scripts.objects["b"].present = false;
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 1.f, false), 1.f, 1.f);
  world.createBox(def("b", 0.9f, 0.f, 0.f, false), 1.f, 1.f);
  world.advance(PhysicsWorld::STEP);
  EXPECT_TRUE(scripts.calls.empty());
}

// ShouldCollide: the collides flags, and circles of z order 999 passing
// through "immovable" objects.
struct FilterCase {
  const char* what;
  bool collidesA, collidesB;
  // Given to "a" only, the circle; "b" is a box and keeps z order 0.
  float circleZ;
  const char* materialB;
  bool expected;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.what; }

class Filter : public ::testing::TestWithParam<FilterCase> {};

// Asks the filter directly, without a step, and in both argument orders, since the answer must not
// depend on which fixture comes first.
TEST_P(Filter, Decides) {
  const FilterCase& c = GetParam();
  FakeScripts scripts;
  scripts.objects["b"].material = c.materialB;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& a = world.createCircle(def("a", 0.f, 0.f, 1.f, false, true, c.circleZ), 0.5f);
  // Changed after creation, so the filter must read the flag when it decides. For "b" the flag
  // comes through the definition instead.
  a.collides = c.collidesA;
  // The reference "a" is used again below, so creating another object must not move the ones that
  // exist.
  RenderObjectData& b = world.createBox(def("b", 0.9f, 0.f, 1.f, false, c.collidesB), 1.f, 1.f);
  b2ContactFilter* filter = world.world().GetContactManager().m_contactFilter;
  b2Fixture* fa = a.body->GetFixtureList();
  b2Fixture* fb = b.body->GetFixtureList();
  EXPECT_EQ(filter->ShouldCollide(fa, fb), c.expected) << c.what;
  EXPECT_EQ(filter->ShouldCollide(fb, fa), c.expected) << c.what;
}

// The z order is cut to a whole number before the comparison, so 999 up to just under 1000
// matches. The first three rows use z 0 and wood, which leaves the collides flags alone to decide.
INSTANTIATE_TEST_SUITE_P(
    Rules, Filter,
    ::testing::Values(FilterCase{"both collide", true, true, 0.f, "wood", true},
                      FilterCase{"one does not", true, false, 0.f, "wood", false},
                      FilterCase{"neither", false, false, 0.f, "wood", false},
                      FilterCase{"z 999 through immovable", true, true, 999.f, "immovable", false},
                      FilterCase{"z 999.7 truncates to 999", true, true, 999.7f, "immovable",
                                 false},
                      FilterCase{"z 1000 does not", true, true, 1000.f, "immovable", true},
                      FilterCase{"z 999 against wood", true, true, 999.f, "wood", true}));

TEST(Collision, FixtureWithoutObjectCollides) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  // Created with collides false, which would refuse any pair of objects. The expected true
  // therefore comes from the other fixture having no object behind it.
  RenderObjectData& a = world.createBox(def("a", 0.f, 0.f, 1.f, false, false), 1.f, 1.f);
  b2BodyDef bd;
  b2Body* plain = world.world().CreateBody(&bd);
  b2PolygonShape box;
  box.SetAsBox(1.f, 1.f);
  b2Fixture* fp = plain->CreateFixture(&box, 0.f);
  EXPECT_TRUE(world.world().GetContactManager().m_contactFilter->ShouldCollide(
      a.body->GetFixtureList(), fp));
}

// A script error inside the step is kept until the step has finished.
TEST(Collision, ScriptErrorRaisedAfterTheStep) {
  FakeScripts scripts;
  scripts.onCall = [](const Call& call) {
    if (call.function == "blockCollision")
      lang::throwException(lang::Exception(lang::Format("script failed")));
  };
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 1.f, false), 1.f, 1.f);
  world.createBox(def("b", 0.9f, 0.f, 1.f, false), 1.f, 1.f);
  // A second overlapping pair, far from the first. Its contact would produce another script call
  // if the rules went on after the error.
  world.createBox(def("c", 5.f, 0.f, 1.f, false), 1.f, 1.f);
  world.createBox(def("d", 5.9f, 0.f, 1.f, false), 1.f, 1.f);
  try {
    world.advance(PhysicsWorld::STEP);
    FAIL() << "no error";
  } catch (const lang::Exception& e) {
    EXPECT_STREQ(e.getMessage().format().c_str(), "script failed");
  }
  // One call: the rules stopped calling the scripts; the step finished.
  EXPECT_EQ(scripts.calls.size(), 1u);
  // An exception passing straight through b2World::Step would skip the code that releases its
  // lock, and later changes to the world would then fail.
  EXPECT_FALSE(world.locked());
  // removeBlocks is left out of a step that ended in an error; the next good step brings the count
  // to 1.
  EXPECT_EQ(scripts.removeBlocksCalls, 0);
  EXPECT_GT(world.find("a")->body->GetLinearVelocity().y, 0.f); // gravity applied
  scripts.onCall = nullptr;
  world.advance(PhysicsWorld::STEP); // the world keeps working
  EXPECT_EQ(scripts.removeBlocksCalls, 1);
}

// A projectile that broke through a block and is removed by removeBlocks
// leaves no velocity behind for the step's end or for the next step.
TEST(Collision, ARemovedProjectileTakesItsPendingVelocityAlong) {
  MaxTranslation fast(10.f);
  FakeScripts scripts;
  scripts.objects["a"] = bird(false);
  scripts.objects["b"] = block(4.f);
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 1.f, true), 1.f, 1.f);
  world.createBox(def("b", 0.9f, 0.f, 1.f, false), 1.f, 1.f);
  world.setVelocity("a", math::float2(100.f, 0.f));
  scripts.onCall = [&](const Call& call) {
    // The counter is already 1 when the callback runs for the first time. The condition limits the
    // removal to the first step, so the second "a" survives the next one.
    if (call.function == "removeBlocks" && scripts.removeBlocksCalls == 1)
      world.removeObject("a");
  };
  world.advance(PhysicsWorld::STEP);
  // The removeBlocks call reaches onCall but is not recorded in calls, so the single entry here is
  // the collision.
  ASSERT_EQ(scripts.calls.size(), 1u);
  EXPECT_EQ(world.find("a"), nullptr);
  // Reuses the name "a", so a velocity kept by name would reach the new body. At x = 20 it touches
  // nothing, and its x velocity can only stay 0.
  RenderObjectData& again = world.createBox(def("a", 20.f, 0.f, 1.f, true), 1.f, 1.f);
  world.advance(PhysicsWorld::STEP);
  EXPECT_FALSE(again.hasPendingVelocity);
  EXPECT_EQ(again.body->GetLinearVelocity().x, 0.f);
}

// The velocity a break leaves the projectile is refused, after the step, when
// the block's strength or the multipliers make it non-finite or huge.
TEST(Collision, ABreakThatMakesNoSaneVelocityIsRaisedAfterTheStep) {
  // With h as in "pending break", the first row gives (10 - 4) / 10 * -1e38 = -6e37, which times
  // the speed 100 exceeds the range of float. In the second row the infinite strength makes an
  // infinite factor, and multiplying it by 0 gives NaN.
  const struct {
    const char* what;
    bool legacy;
    float strength, damageMultiplier, velocityMultiplier;
  } cases[] = {
      {"huge velocity multiplier", false, 4.f, 1.f, -1e38f},
      {"infinite strength, multiplier 0", false, -INFINITY, 1.f, 0.f},
      {"legacy, infinite damage", true, 4.f, INFINITY, 1.f},
  };
  for (const auto& c : cases) {
    MaxTranslation fast(10.f);
    FakeScripts scripts;
    scripts.objects["a"] = bird(c.legacy);
    scripts.objects["b"] = block(c.strength);
    scripts.damageMultiplier = c.damageMultiplier;
    scripts.velocityMultiplier = c.velocityMultiplier;
    PhysicsWorld world(&scripts, nullptr);
    world.createBox(def("a", 0.f, 0.f, 1.f, true), 1.f, 1.f);
    world.createBox(def("b", 0.9f, 0.f, 0.f, false), 1.f, 1.f);
    world.setVelocity("a", math::float2(100.f, 0.f));
    try {
      world.advance(PhysicsWorld::STEP);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const lang::Exception& e) {
      const std::string message = e.getMessage().format().c_str();
      // Only the start of the message is compared, as the refused value that follows differs from
      // row to row.
      EXPECT_EQ(0u, message.find("blockTable.damageFactors: the velocity x of \"a\" is "))
          << c.what << ": " << message;
    }
    // A further step must not throw, and the finite velocity and position after it show that the
    // refused value did not reach the body.
    world.advance(PhysicsWorld::STEP);
    const b2Vec2 v = world.find("a")->body->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.what;
    EXPECT_TRUE(std::isfinite(world.find("a")->body->GetPosition().x)) << c.what;
  }
}

TEST(Collision, FilterErrorRaisedAfterTheStep) {
  FakeScripts scripts;
  scripts.objects["b"].material = "<error>";
  PhysicsWorld world(&scripts, nullptr);
  // Z order 999 is what makes the filter ask for the material of "b", and the fake answers that
  // question with an error.
  world.createCircle(def("a", 0.f, 0.f, 1.f, false, true, 999.f), 0.5f);
  world.createBox(def("b", 0.9f, 0.f, 1.f, false), 1.f, 1.f);
  EXPECT_THROW(world.advance(PhysicsWorld::STEP), lang::Exception);
  EXPECT_FALSE(world.locked());
}

// Objects and joints cannot change while the world steps.
TEST(Collision, ChangesFromInsideTheStepAreRefused) {
  // Each name selects the change tried in the callback and is also the expected start of the error
  // message.
  const char* functions[] = {"createBox", "removeObject", "setPosition", "createJoint",
                             "destroyJoint"};
  for (const char* function : functions) {
    FakeScripts scripts;
    PhysicsWorld world(&scripts, nullptr);
    world.createBox(def("a", 0.f, 0.f, 1.f, false), 1.f, 1.f);
    world.createBox(def("b", 0.9f, 0.f, 1.f, false), 1.f, 1.f);
    world.createBox(def("c", 10.f, 0.f, 1.f, false), 1.f, 1.f);
    // Gives destroyJoint something to destroy. "c" stands far from the overlapping pair, so it
    // adds no contact of its own.
    world.createJoint("j", "a", "c", 1.f, 0, nullptr);
    // A std::string, so that == below compares text rather than pointers and + can build the
    // message.
    std::string f = function;
    scripts.onCall = [&](const Call& call) {
      // Only the call made during the step is used; removeBlocks also arrives here, but at a point
      // where changes are allowed.
      if (call.function != "blockCollision")
        return;
      if (f == "createBox")
        world.createBox(def("e", 3.f, 0.f, 1.f, false), 1.f, 1.f);
      else if (f == "removeObject")
        world.removeObject("a");
      else if (f == "setPosition")
        world.setPosition(*world.find("a"), 3.f, 3.f);
      else if (f == "createJoint")
        world.createJoint("k", "a", "c", 1.f, 0, nullptr);
      else
        world.destroyJoint("j");
    };
    try {
      world.advance(PhysicsWorld::STEP);
      ADD_FAILURE() << function << ": no error";
    } catch (const lang::Exception& e) {
      EXPECT_EQ(std::string(e.getMessage().format().c_str()),
                f + ": the physics world is stepping; change objects in removeBlocks");
    }
    // The three bodies and the joint from the setup must still be there, neither more nor fewer. A
    // refused setPosition does not show in these counts and is covered by the message alone.
    EXPECT_EQ(world.world().GetBodyCount(), 3);
    EXPECT_EQ(world.world().GetJointCount(), 1);
  }
}

} // namespace
