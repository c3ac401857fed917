// Objects, joints and the frame's fixed steps.
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "FakeScripts.h"
#include "physics/PhysicsWorld.h"
#include "physics/RollingSounds.h"

using apptest::FakeScripts;

namespace {

ObjectDef def(const char* name, float x, float y, float density, bool isBird = false) {
  return ObjectDef{name, "", x, y, density, 0.5f, 0.f, true, isBird, 0.f};
}

std::string messageOf(const lang::Exception& e) { return e.getMessage().format().c_str(); }

TEST(PhysicsObjects, MassAndBodyType) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  EXPECT_EQ(world.mass(world.createBox(def("static", 0.f, 0.f, 0.f), 2.f, 1.f)), 0.f);
  RenderObjectData& box = world.createBox(def("box", 5.f, 0.f, 1.f), 2.f, 1.f);
  EXPECT_FLOAT_EQ(world.mass(box), 2.f);
  EXPECT_EQ(box.radius, -1.f);
  RenderObjectData& circle = world.createCircle(def("c", 9.f, 0.f, 1.f, true), 0.5f);
  EXPECT_TRUE(circle.isRound);
  EXPECT_FLOAT_EQ(circle.body->GetAngularDamping(), 2.f);
  EXPECT_FLOAT_EQ(box.body->GetAngularDamping(), 1.f);
  world.setObjectParameter(box, 2, 0.f);
  EXPECT_EQ(box.body->GetType(), b2_staticBody);
  world.setObjectParameter(box, 2, 0.5f);
  EXPECT_EQ(box.body->GetType(), b2_dynamicBody);
  world.setObjectParameter(box, 1, 1.9f);
  EXPECT_TRUE(box.inBirdPass);
  world.setObjectParameter(box, 1, 2.f);
  EXPECT_FALSE(box.inBirdPass);
}

TEST(PhysicsObjects, RotationFoldsIntoOneTurn) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& box = world.createBox(def("b", 0.f, 0.f, 1.f), 1.f, 1.f);
  EXPECT_NEAR(world.setRotation(box, -1.f), 5.2831855f, 1e-5f);
  EXPECT_NEAR(world.setRotation(box, 7.f), 7.f - 6.2831855f, 1e-5f);
  EXPECT_EQ(box.renderAngle, box.history[0].angle);
  world.setPosition(box, 3.f, 4.f);
  EXPECT_EQ(box.renderX, 3.f);
  EXPECT_EQ(box.history[1].y, 4.f);
  EXPECT_FLOAT_EQ(box.body->GetPosition().x, 3.f);
}

TEST(PhysicsObjects, ReusedNameReplacesBodyAndJoints) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 1.f), 1.f, 1.f);
  world.createBox(def("b", 3.f, 0.f, 1.f), 1.f, 1.f);
  world.createJoint("j", "a", "b", 1.f, 0, nullptr);
  world.createJoint("k", "b", "a", 3.f, 0, nullptr);
  world.createBox(def("a", 0.f, 5.f, 1.f), 1.f, 1.f);
  EXPECT_EQ(world.world().GetBodyCount(), 2);
  EXPECT_EQ(world.world().GetJointCount(), 0);
  EXPECT_EQ(world.joints().size(), 0);
  EXPECT_EQ(scripts.removedJoints, (std::vector<std::string>{"j", "k"}));
  EXPECT_FLOAT_EQ(world.find("a")->body->GetPosition().y, 5.f);
}

TEST(PhysicsObjects, UnknownNames) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  // These do nothing.
  world.applyImpulse("x", math::float2(1.f, 0.f), math::float2(0.f, 0.f));
  world.applyForce("x", math::float2(1.f, 0.f), math::float2(0.f, 0.f));
  world.setVelocity("x", math::float2(1.f, 0.f));
  world.setAngularVelocity("x", 1.f);
  world.removeObject("x");
  world.destroyJoint("x");
  try {
    world.require("getAngle", "x");
    FAIL();
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "getAngle: no object named \"x\"");
  }
  world.createBox(def("a", 0.f, 0.f, 1.f), 1.f, 1.f);
  try {
    world.createJoint("j", "a", "missing", 1.f, 0, nullptr);
    FAIL();
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "createJoint: no object named \"missing\"");
  }
  EXPECT_EQ(world.joints().size(), 0);
  EXPECT_THROW(world.setTexture(*world.find("a"), "sheet"), lang::Exception);
}

struct PolygonCase {
  const char* what;
  std::vector<math::float2> vertices;
  float mass; // NAN: refused
};

void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.what; }

class Polygons : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(Polygons, KeptOrRefused) {
  const PolygonCase& c = GetParam();
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  ObjectDef d = def("p", 0.f, 0.f, 1.f);
  if (std::isnan(c.mass)) {
    try {
      world.createPolygon(d, c.vertices.data(), static_cast<int>(c.vertices.size()));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const lang::Exception& e) {
      EXPECT_EQ(messageOf(e).rfind("createPolygon: ", 0), 0u) << c.what;
      EXPECT_NE(messageOf(e).find("\"p\""), std::string::npos) << c.what;
    }
    EXPECT_EQ(world.world().GetBodyCount(), 0) << c.what;
  } else {
    RenderObjectData& p =
        world.createPolygon(d, c.vertices.data(), static_cast<int>(c.vertices.size()));
    EXPECT_NEAR(world.mass(p), c.mass, 1e-5f) << c.what;
  }
}

using V = math::float2;
const float REFUSED = NAN;

INSTANTIATE_TEST_SUITE_P(
    Shapes, Polygons,
    ::testing::Values(
        PolygonCase{"counter-clockwise square", {V(0, 0), V(1, 0), V(1, 1), V(0, 1)}, 1.f},
        PolygonCase{"clockwise square", {V(0, 0), V(0, 1), V(1, 1), V(1, 0)}, 1.f},
        PolygonCase{"collinear vertex on an edge",
                    {V(0, 0), V(0.5f, 0), V(1, 0), V(1, 1), V(0, 1)}, 1.f},
        PolygonCase{"triangle", {V(0, 0), V(2, 0), V(0, 2)}, 2.f},
        PolygonCase{"two vertices", {V(0, 0), V(1, 0)}, REFUSED},
        PolygonCase{"nine vertices",
                    {V(1, 0), V(0.77f, 0.64f), V(0.17f, 0.98f), V(-0.5f, 0.87f), V(-0.94f, 0.34f),
                     V(-0.94f, -0.34f), V(-0.5f, -0.87f), V(0.17f, -0.98f), V(0.77f, -0.64f)},
                    REFUSED},
        PolygonCase{"all collinear", {V(0, 0), V(1, 0), V(2, 0)}, REFUSED},
        PolygonCase{"not convex", {V(0, 0), V(2, 0), V(1, 0.5f), V(1, 2)}, REFUSED},
        PolygonCase{"self-crossing", {V(0, 0), V(1, 1), V(1, 0), V(0, 1)}, REFUSED},
        PolygonCase{"coinciding vertices", {V(0, 0), V(1, 0), V(1, 0.01f), V(0, 1)}, REFUSED}));

TEST(PhysicsJoints, AnchorsByCoordType) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("a", 0.f, 0.f, 1.f), 1.f, 1.f);
  world.createBox(def("b", 3.f, 4.f, 1.f), 1.f, 1.f);
  JointKeys k0 = world.createJoint("j0", "a", "b", 1.f, 0, nullptr);
  EXPECT_TRUE(k0.written);
  EXPECT_EQ(k0.x2, 3.f);
  EXPECT_EQ(k0.y2, 4.f);
  const b2DistanceJoint* j0 = static_cast<b2DistanceJoint*>(world.joints()[0].joint);
  EXPECT_FLOAT_EQ(j0->GetLength(), 5.f);
  EXPECT_GT(j0->GetStiffness(), 0.f);

  const float world1[4] = {1.f, 0.f, 3.f, 3.f};
  JointKeys k1 = world.createJoint("j1", "a", "b", 1.f, 1, world1);
  EXPECT_EQ(k1.x1, 1.f);
  const b2DistanceJoint* j1 = static_cast<b2DistanceJoint*>(world.joints()[1].joint);
  EXPECT_FLOAT_EQ(j1->GetLength(), std::sqrt(4.f + 9.f));
  EXPECT_FLOAT_EQ(j1->GetLocalAnchorB().y, -1.f);

  const float local[4] = {0.5f, 0.f, 0.f, 0.f};
  world.createJoint("j2", "a", "b", 1.f, 2, local);
  const b2DistanceJoint* j2 = static_cast<b2DistanceJoint*>(world.joints()[2].joint);
  EXPECT_FLOAT_EQ(j2->GetLength(), std::sqrt(2.5f * 2.5f + 16.f));

  world.createJoint("j7", "a", "b", 1.f, 7, nullptr);
  EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(world.joints()[3].joint)->GetLength(), 1.f);

  JointKeys k3 = world.createJoint("j3", "a", "nobody", 3.f, 0, nullptr);
  EXPECT_FALSE(k3.written);
  EXPECT_EQ(world.joints()[4].joint, nullptr);

  // Each frame writes the anchors of joints with a physics joint and coordType 0 or 1.
  world.advance(0.f);
  EXPECT_EQ(scripts.jointWrites, (std::vector<std::string>{"j0", "j1", "j7"}));

  // A distance joint from an object to itself is refused, whoever asks.
  try {
    world.createJoint("self", "a", "a", 1.f, 0, nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "createJoint: \"self\" joins \"a\" to itself");
  }
  EXPECT_EQ(world.joints().size(), 5);
  EXPECT_EQ(world.world().GetJointCount(), 4);

  world.destroyJoint("j3"); // no physics joint: only the record goes
  world.destroyJoint("j1");
  EXPECT_EQ(world.world().GetJointCount(), 3);
  EXPECT_EQ(scripts.removedJoints, (std::vector<std::string>{"j3", "j1"}));
  world.removeObject("b");
  EXPECT_EQ(world.joints().size(), 0);
  EXPECT_EQ(world.world().GetJointCount(), 0);
}

// A distance joint is a 4 Hz spring whatever its ends were when it was made.
// At rest a body of weight W g hanging on a spring of stiffness k = M w^2
// (M the mass the spring is tuned to) stretches it by W g / k, so the stretch
// gives the spring's frequency: sqrt(W g / (M stretch)) / 2 pi.
struct SpringCase {
  const char* what;
  // Makes the objects and the joints; the last joint is measured.
  std::function<void(PhysicsWorld&)> build;
  float weight;     // mass hanging on the measured joint
  float springMass; // the mass its spring moves
};

void PrintTo(const SpringCase& c, std::ostream* os) { *os << c.what; }

class Springs : public ::testing::TestWithParam<SpringCase> {};

TEST_P(Springs, HoldAtFourHertz) {
  const SpringCase& c = GetParam();
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  c.build(world);
  for (int frame = 0; frame < 150; ++frame)
    world.advance(PhysicsWorld::STEP);
  const lang::Array<JointData>& joints = world.joints();
  const b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(joints[joints.size() - 1].joint);
  const float stretch = (joint.GetAnchorB() - joint.GetAnchorA()).Length() - joint.GetLength();
  ASSERT_GT(stretch, 0.f);
  ASSERT_LT(stretch, 1.f) << "the spring does not hold";
  const float frequency = std::sqrt(c.weight * 20.f / (c.springMass * stretch)) / (2 * b2_pi);
  EXPECT_NEAR(frequency, 4.f, 0.12f);
  EXPECT_FALSE(world.find("bob")->body->IsAwake()) << "still swinging after 5 s";
}

// A top fixed at (0, 0) and a bob 3 below it, both of that density.
void topAndBob(PhysicsWorld& world, float top, float bob) {
  world.createBox(def("top", 0.f, 0.f, top), 1.f, 1.f);
  world.createBox(def("bob", 0.f, 3.f, bob), 1.f, 1.f);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, Springs,
    ::testing::Values(
        SpringCase{"made with a dynamic end",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 0.f, 2.f);
                     w.createJoint("j", "top", "bob", 1.f, 0, nullptr);
                   },
                   2.f, 2.f},
        SpringCase{"made between static bodies, one made dynamic",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 0.f, 2.f);
                     w.setObjectParameter(*w.find("bob"), 2, 0.f);
                     w.createJoint("j", "top", "bob", 1.f, 0, nullptr);
                     w.advance(PhysicsWorld::STEP);
                     w.setObjectParameter(*w.find("bob"), 2, 1.f);
                   },
                   2.f, 2.f},
        SpringCase{"ends swapped from static to dynamic",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 1.f, 4.f);
                     w.setObjectParameter(*w.find("bob"), 2, 0.f);
                     w.createJoint("j", "top", "bob", 1.f, 0, nullptr);
                     w.setObjectParameter(*w.find("top"), 2, 0.f);
                     w.setObjectParameter(*w.find("bob"), 2, 1.f);
                   },
                   4.f, 4.f},
        SpringCase{"bob of density 0 made dynamic (mass 1)",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 0.f, 0.f);
                     w.createJoint("j", "top", "bob", 1.f, 0, nullptr);
                     w.setObjectParameter(*w.find("bob"), 2, 1.f);
                   },
                   1.f, 1.f},
        SpringCase{"world anchors beside the origins",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 0.f, 2.f);
                     const float points[4] = {0.f, 0.5f, 0.f, 2.5f};
                     w.createJoint("j", "top", "bob", 1.f, 1, points);
                   },
                   2.f, 2.f},
        // The lower joint of a chain moves both its ends: mass 1 * 4 / (1 + 4).
        SpringCase{"lower joint of a chain",
                   [](PhysicsWorld& w) {
                     topAndBob(w, 0.f, 4.f);
                     w.createBox(def("mid", 0.f, 1.5f, 1.f), 1.f, 1.f);
                     w.createJoint("upper", "top", "mid", 1.f, 0, nullptr);
                     w.createJoint("lower", "mid", "bob", 1.f, 0, nullptr);
                   },
                   4.f, 0.8f}));

// A dynamic body whose density gives it no mass has mass 1: gravity moves
// it, and it is reported frozen once it has fallen deep.
TEST(PhysicsObjects, DensityZeroMadeDynamicFalls) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& box = world.createBox(def("b", 0.f, 15.f, 0.f), 1.f, 1.f);
  EXPECT_EQ(world.mass(box), 0.f);
  world.setObjectParameter(box, 2, 1.f);
  EXPECT_EQ(box.body->GetMass(), 1.f);
  for (int frame = 0; frame < 30; ++frame)
    world.advance(PhysicsWorld::STEP);
  // 20 units/s^2 for 1 s: about 10 units down.
  EXPECT_GT(box.body->GetPosition().y, 24.f);
  EXPECT_EQ(scripts.objects["b"].written["frozen"], "true");
  // Back to static and dynamic again: still mass 1.
  world.setObjectParameter(box, 2, 0.f);
  EXPECT_EQ(box.body->GetMass(), 0.f);
  world.setObjectParameter(box, 2, 2.f);
  EXPECT_EQ(box.body->GetMass(), 1.f);
}

// Frames run until the object's body falls asleep, at most limit.
int framesUntilAsleep(PhysicsWorld& world, const char* name, int limit) {
  int frames = 0;
  while (world.find(name)->body->IsAwake() && ++frames < limit)
    world.advance(PhysicsWorld::STEP);
  return frames;
}

// A body made static after the frame has run is a static object like any
// other: it falls asleep with what rests on it.
TEST(PhysicsFrame, ABodyMadeStaticLaterSleepsWithWhatRestsOnIt) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& ground = world.createBox(def("ground", 0.f, 1.f, 1.f), 20.f, 1.f);
  world.createBox(def("box", 0.f, -0.1f, 1.f), 1.f, 1.f);
  world.advance(PhysicsWorld::STEP);
  world.setObjectParameter(ground, 2, 0.f);
  EXPECT_TRUE(world.awake(ground));
  ASSERT_LT(framesUntilAsleep(world, "box", 150), 150);
  EXPECT_FALSE(world.awake(ground));
  EXPECT_EQ(scripts.objects["ground"].written["sleeping"], "true");
}

// A static object is awake when made and writes its state like any other
// until it falls asleep: with the bodies resting on it, or when the scripts
// put it to sleep; contacts beginning and ending wake it again.
TEST(PhysicsFrame, StaticObjectsSleepWithWhatRestsOnThem) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& ground = world.createBox(def("ground", 0.f, 1.f, 0.f), 20.f, 1.f);
  RenderObjectData& post = world.createBox(def("post", 50.f, 1.f, 0.f), 1.f, 1.f);
  EXPECT_TRUE(world.awake(ground));
  world.createBox(def("box", 0.f, -1.f, 1.f), 1.f, 1.f);
  FrameReport frame = world.advance(PhysicsWorld::STEP);
  EXPECT_TRUE(frame.awake);
  EXPECT_EQ(scripts.objects["ground"].written["sleeping"], "false");
  EXPECT_EQ(scripts.objects["ground"].written.count("frozen"), 0u);

  // Nothing touches the post: it stays awake until the scripts say otherwise.
  int frames = framesUntilAsleep(world, "box", 150);
  ASSERT_LT(frames, 150);
  EXPECT_FALSE(world.awake(ground));
  EXPECT_EQ(scripts.objects["ground"].written["sleeping"], "true");
  EXPECT_TRUE(world.awake(post));
  EXPECT_TRUE(world.advance(PhysicsWorld::STEP).awake);
  world.setSleeping(post, true);
  world.advance(PhysicsWorld::STEP); // written once more, asleep
  EXPECT_EQ(scripts.objects["post"].written["sleeping"], "true");
  size_t written = scripts.states.size();
  EXPECT_FALSE(world.advance(PhysicsWorld::STEP).awake);
  EXPECT_EQ(scripts.states.size(), written);

  // A box dropped onto the sleeping ground wakes it when it lands.
  world.createBox(def("drop", 5.f, -3.f, 1.f), 1.f, 1.f);
  world.advance(PhysicsWorld::STEP);
  EXPECT_FALSE(world.awake(ground));
  for (frames = 0; !world.awake(ground) && frames < 30; ++frames)
    world.advance(PhysicsWorld::STEP);
  EXPECT_LT(frames, 30);
  EXPECT_GT(world.find("drop")->body->GetPosition().y, -1.f);

  // Removing what rests on it wakes it (the contact goes with its points);
  // a body made static is awake.
  while (world.awake(ground) && ++frames < 300)
    world.advance(PhysicsWorld::STEP);
  ASSERT_LT(frames, 300);
  world.removeObject("drop");
  EXPECT_TRUE(world.awake(ground));
  RenderObjectData& box = *world.find("box");
  world.setObjectParameter(box, 2, 0.f);
  EXPECT_TRUE(world.awake(box));
}

// A ground and a box resting on it, both asleep.
struct SleepingGround {
  FakeScripts scripts;
  PhysicsWorld world{&scripts, nullptr};
  RenderObjectData& ground = world.createBox(def("ground", 0.f, 1.f, 0.f), 20.f, 1.f);
  RenderObjectData& box =
      world.createBox(def("box", 0.f, -(2 * b2_polygonRadius - b2_linearSlop), 1.f), 1.f, 1.f);

  SleepingGround() {
    int frames = framesUntilAsleep(world, "box", 150);
    world.advance(PhysicsWorld::STEP);
    EXPECT_LT(frames, 150);
    EXPECT_FALSE(world.awake(ground));
  }
};

// A contact destroyed while touching wakes both its bodies, a static one
// too, whatever destroys it.
struct DestroyedContactCase {
  const char* what;
  std::function<void(SleepingGround&)> destroy;
};

void PrintTo(const DestroyedContactCase& c, std::ostream* os) { *os << c.what; }

class DestroyedContacts : public ::testing::TestWithParam<DestroyedContactCase> {};

TEST_P(DestroyedContacts, WakeTheGround) {
  SleepingGround g;
  GetParam().destroy(g);
  g.world.advance(PhysicsWorld::STEP);
  EXPECT_TRUE(g.world.awake(g.ground));
  EXPECT_EQ(g.scripts.objects["ground"].written["sleeping"], "false");
  EXPECT_TRUE(g.world.advance(PhysicsWorld::STEP).awake);
}

INSTANTIATE_TEST_SUITE_P(
    Ground, DestroyedContacts,
    ::testing::Values(
        DestroyedContactCase{"the box removed", [](SleepingGround& g) { g.world.removeObject("box"); }},
        DestroyedContactCase{"the box made static",
                             [](SleepingGround& g) {
                               g.world.setObjectParameter(g.box, 2, 0.f);
                               EXPECT_TRUE(g.world.awake(g.box));
                             }},
        // Moved off the ground and woken: the next step's broad phase drops
        // the pair, still touching from the step before.
        DestroyedContactCase{"the box moved away", [](SleepingGround& g) {
                               g.world.setPosition(g.box, 50.f, -5.f);
                               g.world.setSleeping(g.box, false);
                             }}));

// A ball lands on a stack asleep on a sleeping ground: the step whose
// contact wakes the top box solves the stack's island, which holds the
// ground, so the ground is awake after that step.
TEST(PhysicsFrame, AGroundUnderABodyWokenInTheStepWakesInThatStep) {
  for (int boxes = 1; boxes <= 2; ++boxes) {
    SleepingGround g;
    RenderObjectData* bottom = &g.box;
    if (boxes == 2) {
      const float y = g.box.body->GetPosition().y - (1.f + 2 * b2_polygonRadius - b2_linearSlop);
      g.world.createBox(def("top", 0.f, y, 1.f), 1.f, 1.f);
      ASSERT_LT(framesUntilAsleep(g.world, "top", 150), 150);
      g.world.advance(PhysicsWorld::STEP);
      ASSERT_FALSE(g.world.awake(g.ground));
    }
    const char* top = boxes == 2 ? "top" : "box";
    g.world.createCircle(def("ball", 0.f, g.world.find(top)->body->GetPosition().y - 2.f, 1.f), 0.25f);
    int frames = 0;
    while (!bottom->body->IsAwake() && ++frames < 60) {
      g.world.advance(PhysicsWorld::STEP);
      EXPECT_TRUE(bottom->body->IsAwake() || !g.world.awake(g.ground)) << boxes;
    }
    ASSERT_LT(frames, 60) << boxes;
    EXPECT_TRUE(g.world.awake(g.ground)) << boxes << " boxes, frame " << frames;
    EXPECT_EQ(g.scripts.objects["ground"].written["sleeping"], "false") << boxes;
  }
}

// A ground under a box coming to rest and a ball rolling on: Box2D 2.1 set
// the ground's state from each island in turn, in the order of the bodies'
// list (newest first), so with the ball made after the box, the box's
// island came last and put the ground to sleep for the step in which it fell
// asleep; the ball's island woke it again in the next.
TEST(PhysicsFrame, AGroundUnderTwoIslandsTakesTheStateOfTheOneSolvedLast) {
  for (bool ballFirst : {false, true}) {
    FakeScripts scripts;
    PhysicsWorld world(&scripts, nullptr);
    RenderObjectData& ground = world.createBox(def("ground", 0.f, 1.f, 0.f), 40.f, 1.f);
    auto ball = [&] {
      world.createCircle(def("ball", -5.f, -(b2_polygonRadius - b2_linearSlop), 1.f), 0.5f);
      world.setVelocity("ball", math::float2(3.f, 0.f));
    };
    if (ballFirst)
      ball();
    RenderObjectData& box =
        world.createBox(def("box", -15.f, -(2 * b2_polygonRadius - b2_linearSlop), 1.f), 1.f, 1.f);
    if (!ballFirst)
      ball();
    std::string asleep;
    for (int frame = 0; frame < 60; ++frame) {
      const bool wasAwake = box.body->IsAwake();
      world.advance(PhysicsWorld::STEP);
      ASSERT_TRUE(world.find("ball")->body->IsAwake());
      if (!world.awake(ground))
        asleep += wasAwake && !box.body->IsAwake() ? "as the box falls asleep " : "later ";
    }
    EXPECT_FALSE(box.body->IsAwake());
    EXPECT_EQ(asleep, ballFirst ? "" : "as the box falls asleep ") << ballFirst;
  }
}

// Steps until still has fallen asleep (within 5 s), then 2 s more in which
// moving stays awake: so must the static object fixed, also as the scripts
// see it, after every frame.
void stayAwakeWhileOneMoves(PhysicsWorld& world, FakeScripts& scripts, RenderObjectData& still,
                            RenderObjectData& moving, RenderObjectData& fixed) {
  int frames = 0;
  while (still.body->IsAwake() && ++frames < 150)
    world.advance(PhysicsWorld::STEP);
  ASSERT_LT(frames, 150) << still.name.c_str() << " never fell asleep";
  for (frames = 0; frames < 60; ++frames) {
    world.advance(PhysicsWorld::STEP);
    ASSERT_TRUE(moving.body->IsAwake()) << "frame " << frames;
    ASSERT_TRUE(world.awake(fixed)) << "frame " << frames;
    ASSERT_EQ(scripts.of(fixed).written["sleeping"], "false") << "frame " << frames;
  }
}

// A ground under two islands: a box at rest and a frictionless box sliding
// at 2 units/s. The resting box falls asleep first; the ground stays awake
// while the slider moves on it, falls asleep with the slider's island and
// wakes with it.
TEST(PhysicsFrame, StaticObjectStaysAwakeWhileABodyOnItMoves) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& ground = world.createBox(def("ground", 0.f, 1.f, 0.f), 40.f, 1.f);
  const float gap = 2 * b2_polygonRadius - b2_linearSlop;
  RenderObjectData& rest = world.createBox(def("rest", -15.f, -gap, 1.f), 1.f, 1.f);
  ObjectDef slide = def("slider", -10.f, -gap, 1.f);
  slide.friction = 0.f;
  RenderObjectData& slider = world.createBox(slide, 1.f, 1.f);
  world.setVelocity("slider", math::float2(2.f, 0.f));
  stayAwakeWhileOneMoves(world, scripts, rest, slider, ground);
  EXPECT_NEAR(slider.body->GetLinearVelocity().x, 2.f, 1e-3f);

  world.setVelocity("slider", math::float2(0.f, 0.f));
  int frames = 0;
  for (; world.awake(ground) && frames < 90; ++frames)
    world.advance(PhysicsWorld::STEP);
  EXPECT_LT(frames, 90) << "the ground stayed awake";
  EXPECT_FALSE(slider.body->IsAwake());
  world.advance(PhysicsWorld::STEP);
  EXPECT_EQ(scripts.objects["ground"].written["sleeping"], "true");

  // A push wakes the slider, no contact begins: the step wakes the ground.
  world.applyImpulse("slider", math::float2(1.f, 0.f), math::float2(0.f, 0.f));
  world.advance(PhysicsWorld::STEP);
  EXPECT_TRUE(world.awake(ground));
  EXPECT_EQ(scripts.objects["ground"].written["sleeping"], "false");
}

// A static anchor holding two pendulums: one hangs at rest and falls asleep,
// the other swings on. The anchor stays awake while the swinging one moves.
TEST(PhysicsFrame, StaticAnchorStaysAwakeWhileAJoinedBodyMoves) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& anchor = world.createBox(def("anchor", 0.f, 0.f, 0.f), 1.f, 1.f);
  RenderObjectData& hanging = world.createBox(def("hanging", 0.f, 2.f, 1.f), 1.f, 1.f);
  RenderObjectData& swinging = world.createBox(def("swinging", 5.f, 0.f, 1.f), 1.f, 1.f);
  world.createJoint("short", "anchor", "hanging", 1.f, 0, nullptr);
  world.createJoint("long", "anchor", "swinging", 1.f, 0, nullptr);
  stayAwakeWhileOneMoves(world, scripts, hanging, swinging, anchor);
  EXPECT_GT(swinging.body->GetLinearVelocity().Length(), 1.f);
}

// The fixed steps: the frames' dt, the steps run, which of them recorded a
// pose, the time left over.
struct StepCase {
  std::vector<float> frames;
  int steps;
  int recorded;
  float left;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  for (float dt : c.frames)
    *os << dt << " ";
}

class Steps : public ::testing::TestWithParam<StepCase> {};

// A clock that never moves: the stepping time limit is never reached.
int64_t stoppedClock() { return 0; }

TEST_P(Steps, Accumulate) {
  const StepCase& c = GetParam();
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.setClock(stoppedClock);
  world.createBox(def("b", 0.f, -100.f, 1.f), 1.f, 1.f);
  // The slot before each step's removeBlocks and at the end: each recorded
  // step flips it once.
  std::vector<int> slots{world.historySlot()};
  scripts.onCall = [&](const apptest::Call&) { slots.push_back(world.historySlot()); };
  for (float dt : c.frames)
    world.advance(dt);
  slots.push_back(world.historySlot());
  int recorded = 0;
  for (size_t i = 1; i < slots.size(); ++i)
    recorded += slots[i] != slots[i - 1];
  EXPECT_EQ(scripts.removeBlocksCalls, c.steps);
  EXPECT_EQ(recorded, c.recorded);
  EXPECT_NEAR(world.accumulator(), c.left, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Steps,
    ::testing::Values(StepCase{{0.02f}, 0, 0, 0.02f}, StepCase{{0.02f, 0.02f}, 1, 1, 0.0066667f},
                      StepCase{{0.09f}, 2, 2, 0.0233333f},
                      StepCase{{0.01f, 0.1f}, 3, 2, 0.01f},
                      StepCase{{0.1f, 0.1f, 0.1f}, 8, 6, 0.0333333f}));

// Which step recorded: dt = 0.1 with 0.01 left over records the second and
// third of its three steps only.
TEST(PhysicsFrame, RecordsTheLastTwoSteps) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.setClock(stoppedClock);
  RenderObjectData& box = world.createBox(def("b", 0.f, -100.f, 1.f), 1.f, 1.f);
  world.advance(0.01f);
  std::vector<float> ys;
  scripts.onCall = [&](const apptest::Call&) { ys.push_back(box.body->GetPosition().y); };
  world.advance(0.1f);
  ASSERT_EQ(ys.size(), 3u);
  const int now = world.historySlot();
  EXPECT_FLOAT_EQ(box.history[now].y, ys[2]);
  EXPECT_FLOAT_EQ(box.history[1 - now].y, ys[1]);
  // alpha = 0.01 / (1/30) = 0.3 between them.
  EXPECT_NEAR(box.renderY, 0.7f * ys[1] + 0.3f * ys[2], 1e-4f);
}

// Steps slower than the stepping time limit: a frame runs one, drops the
// whole steps still owed and records the pose of the step it ran.
TEST(PhysicsFrame, SlowStepsDropTheTimeOwed) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& box = world.createBox(def("b", 0.f, -100.f, 1.f), 1.f, 1.f);
  // Each step takes one and a half times the limit.
  int64_t now = 0;
  world.setClock([&] { return now; });
  const int64_t slow = static_cast<int64_t>(PhysicsWorld::STEPPING_TIME_LIMIT * 1.5e6f);
  scripts.onCall = [&](const apptest::Call&) { now += slow; };
  // The first frame's step records its pose itself, the second's does not
  // (0.1 s were still owed after it).
  for (int frame = 1; frame <= 2; ++frame) {
    world.advance(0.1f);
    EXPECT_EQ(scripts.removeBlocksCalls, frame);
    EXPECT_LT(world.accumulator(), PhysicsWorld::STEP);
    EXPECT_EQ(box.history[world.historySlot()].y, box.body->GetPosition().y) << frame;
  }
  EXPECT_GT(box.body->GetPosition().y, -100.f);
}

struct AngleCase {
  float from, to, alpha, expected;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.from << " to " << c.to; }

class Angles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angles, InterpolateTheShortWay) {
  const AngleCase& c = GetParam();
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& box = world.createBox(def("b", 0.f, -100.f, 1.f), 1.f, 1.f);
  box.history[world.historySlot()].angle = c.to;
  box.history[1 - world.historySlot()].angle = c.from;
  world.advance(c.alpha * PhysicsWorld::STEP); // no step
  EXPECT_NEAR(box.renderAngle, c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Turns, Angles,
                         ::testing::Values(AngleCase{3.1f, -3.1f, 0.5f, -3.1415927f},
                                           AngleCase{-3.1f, 3.1f, 0.5f, 3.1415927f},
                                           AngleCase{0.5f, 1.0f, 0.5f, 0.75f},
                                           AngleCase{-1.5f, 1.5f, 0.25f, -0.75f}));

// What each frame writes back, by kind of object.
TEST(PhysicsFrame, WriteBack) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.setLevelLimits(-5, 40);
  world.createBox(def("bird", 0.f, -50.f, 1.f, true), 1.f, 1.f);
  world.createBox(def("deep", 10.f, 25.f, 1.f), 1.f, 1.f);
  world.createBox(def("left", -10.f, -50.f, 1.f), 1.f, 1.f);
  world.createBox(def("ground", 0.f, 50.f, 0.f), 1.f, 1.f);
  world.setVelocity("bird", math::float2(2.f, 0.f));
  FrameReport frame = world.advance(PhysicsWorld::STEP);
  auto& o = scripts.objects;
  EXPECT_EQ(o["bird"].written.count("xVel"), 1u);
  EXPECT_EQ(o["bird"].written.count("frozen"), 0u);
  EXPECT_EQ(o["deep"].written.count("xVel"), 0u);
  EXPECT_EQ(o["deep"].written["frozen"], "true");
  EXPECT_EQ(o["left"].written["frozen"], "true");
  EXPECT_EQ(o["deep"].written["sleeping"], "false");
  EXPECT_EQ(o["ground"].written["sleeping"], "false"); // static bodies are made awake
  EXPECT_TRUE(frame.awake);
  EXPECT_TRUE(frame.movingZeroTolerance); // the falling blocks
  EXPECT_FALSE(frame.moving);             // 0.67 units/s after one step
}

// The reported angle is the body's own, atan2 of its rotation, in (-pi, pi]:
// after a step as recorded, and in a frame without a step after the scripts
// turned the body (which folds the drawn and recorded angles into [0, 2 pi)).
TEST(PhysicsFrame, TheReportedAngleIsTheBodys) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& box = world.createBox(def("box", 0.f, 0.f, 1.f), 1.f, 1.f);
  world.setAngularVelocity("box", 3.f);
  world.advance(PhysicsWorld::STEP);
  const b2Rot& q = box.body->GetTransform().q;
  EXPECT_EQ(scripts.states.back().angle, std::atan2(q.s, q.c));
  EXPECT_EQ(scripts.states.back().angle, box.history[world.historySlot()].angle);
  world.setRotation(box, -1.f);
  world.advance(0.f);
  EXPECT_NEAR(box.history[world.historySlot()].angle, 5.2831855f, 1e-5f);
  EXPECT_NEAR(scripts.states.back().angle, -1.f, 1e-5f);
}

// A stack at rest, the resting gap apart, falls asleep within a few
// seconds; a velocity set then leaves it asleep.
TEST(PhysicsFrame, RestingStackSleeps) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.createBox(def("ground", 0.f, 1.f, 0.f), 20.f, 1.f);
  const float gap = 2 * b2_polygonRadius - b2_linearSlop; // 0.15
  const char* names[] = {"b0", "b1", "b2", "b3", "b4"};
  for (int i = 0; i < 5; ++i)
    world.createBox(def(names[i], 0.f, -(i + 1) * (1.f + gap) + 1.f, 1.f), 1.f, 1.f);
  int frames = 0;
  FrameReport frame{};
  do {
    frame = world.advance(PhysicsWorld::STEP);
  } while (frame.awake && ++frames < 150);
  EXPECT_LT(frames, 150) << "still awake after 5 s";
  EXPECT_EQ(scripts.objects["b4"].written["sleeping"], "true");
  RenderObjectData& top = *world.find("b4");
  EXPECT_NEAR(top.body->GetPosition().y, -5 * (1.f + gap) + 1.f, 0.05f);

  size_t written = scripts.states.size();
  world.advance(PhysicsWorld::STEP);
  EXPECT_EQ(scripts.states.size(), written); // at rest nothing is written

  world.setVelocity("b4", math::float2(1.f, 0.f));
  world.advance(PhysicsWorld::STEP);
  EXPECT_FALSE(top.body->IsAwake());
  EXPECT_FLOAT_EQ(top.body->GetLinearVelocity().x, 1.f);
  world.applyImpulse("b4", math::float2(1.f, 0.f), math::float2(0.f, -4.f));
  EXPECT_TRUE(top.body->IsAwake());
}

TEST(PhysicsFrame, RollingAmounts) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  RenderObjectData& wheel = world.createCircle(def("wheel", 0.f, -100.f, 1.f), 2.f);
  PhysicsWorld::setMaterial(wheel, "rock");
  PhysicsWorld::setMaterial(wheel, "stone"); // unknown: unchanged
  EXPECT_EQ(wheel.material, MATERIAL_ROCK);
  world.setAngularVelocity("wheel", 10.f);
  FrameReport frame = world.advance(0.f);
  const float mass = wheel.body->GetMass();
  EXPECT_NEAR(frame.rolling[MATERIAL_ROCK], std::min(mass * (2.f * 10.f / 400.f), 1.f), 1e-6f);
  EXPECT_EQ(frame.rolling[MATERIAL_WOOD], 0.f);
  EXPECT_TRUE(frame.moving); // turning faster than 0.1
}

TEST(PhysicsFrame, RollingSoundsWithoutAudioOutput) {
  RollingSounds none(nullptr);
  const float amounts[4] = {0.f, 0.5f, 0.f, 1.f};
  none.update(amounts);
  none.forget();
  EXPECT_EQ(none.voice(MATERIAL_WOOD), -1);
}

} // namespace
