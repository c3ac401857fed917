// The physics functions as the scripts call them, and the frame update that
// steps the world and writes it back into objects.world.
#include "GameFixture.h"

#include "host/Particles.h"
#include "lang/Throwable.h"
#include "physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>

namespace {

using apptest::GameFixture;

// Starts the game and gives the scripts the global tables and callbacks these tests rely on. Tests
// act through run and eval as a script would, call step for a frame, and compare the script tables
// with the bodies in the Box2D world.
class PhysicsHost : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The script host has to be started before run can execute the set-up script. The script's
    // removed counter is what tests later read to see how often removeBlocks was called.
    start();
    ASSERT_EQ("", run("objects.world = {} objects.joints = {}\n"
                      "scoreTable = { blocks = { score = 0 } }\n"
                      "blockTable = { damageFactors = {} }\n"
                      "hits = 0\n"
                      "function birdCollision() hits = hits + 1 end\n"
                      "function blockCollision() hits = hits + 1 end\n"
                      "removed = 0\n"
                      "function removeBlocks() removed = removed + 1 end\n"));
  }
  // One frame of the script host alone.
  void step(float dt = 1.f / 30.f) {
    // An exception from the update becomes a failure with its message. FAIL returns from step
    // only, so the calling test carries on with its next line.
    try {
      app->scriptHost()->update(dt);
    } catch (const lang::Throwable& e) {
      FAIL() << e.getMessageText().c_str();
    }
  }
  // std::stof throws when the text does not start with a number, so an expression that evaluates
  // to nil fails the test instead of reading as 0.
  float number(const std::string& expression) { return std::stof(eval(expression)); }
};

TEST_F(PhysicsHost, ABoxAndACircleFallOntoTheGroundAndSleep) {
  // y grows downwards: the ground, 1 high and centred at 10, has its top at 9.5, and the other two
  // start above it. Its density of 0 gives it mass 0 and keeps it in place, while the box of 1 by
  // 1 at density 1 has mass 1.
  ASSERT_EQ("", run("createBox('ground', '', 0, 10, 40, 1, 0, 0.5, 0, true, false, 1)\n"
                    "createBox('box', '', 0, 8, 1, 1, 1, 0.5, 0, true, false, 2)\n"
                    "createCircle('ball', '', 3, 5, 0.5, 1, 0.5, 0, false, 3)\n"));
  EXPECT_EQ("box 0 1 1 0", eval("objects.world.box.type .. ' ' .. objects.world.ground.mass .. "
                                "' ' .. objects.world.box.mass .. ' ' .. objects.world.box.width "
                                ".. ' ' .. objects.world.box.xVel"));
  EXPECT_EQ("circle 0.5 3 nil", eval("objects.world.ball.type .. ' ' .. objects.world.ball.radius "
                                     ".. ' ' .. objects.world.ball.z_order .. ' ' .. "
                                     "_G.tostring(objects.world.ball.width)"));
  // The mass is density times area: 1 times pi times 0.5 squared, about 0.785.
  EXPECT_NEAR(number("objects.world.ball.mass"), 3.14159f * 0.25f, 1e-4f);

  // Physics off: the scripts' update runs, the world and its tables stay.
  step();
  EXPECT_EQ("1 8 nil 0", eval("frames .. ' ' .. objects.world.box.y .. ' ' .. "
                              "_G.tostring(hasAwakeObjects) .. ' ' .. removed"));

  ASSERT_EQ("", run("setPhysicsEnabled(true)"));
  step(0.02f); // no step yet: poses and flags from the bodies as they are
  EXPECT_EQ("true false 0", eval("_G.tostring(hasAwakeObjects) .. ' ' .. "
                                 "_G.tostring(hasMovingObjects) .. ' ' .. removed"));
  // The moving flag is false again by the time everything sleeps, so the loop has to remember
  // whether it was ever set. The bound of 300 frames, ten seconds at 1/30, ends the loop if the
  // bodies never come to rest.
  bool moved = false;
  int frames = 0;
  for (; frames < 300 && host().getBoolean("hasAwakeObjects"); ++frames) {
    step();
    moved = moved || host().getBoolean("hasMovingObjects");
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(frames, 300) << "the two objects never fell asleep";
  EXPECT_FALSE(host().getBoolean("hasMovingObjects"));
  EXPECT_FALSE(host().getBoolean("hasMovingObjectsZeroTolerance"));
  EXPECT_EQ("true true", eval("_G.tostring(objects.world.box.sleeping) .. ' ' .. "
                              "_G.tostring(objects.world.ball.sleeping)"));
  // Resting on the ground's top at 9.5 with the polygons' 0.1 skins between.
  EXPECT_NEAR(number("objects.world.box.y"), 8.8f, 0.02f);
  // The circle (no skin of its own) settles into the ground's skin.
  EXPECT_GT(number("objects.world.ball.y"), 8.85f);
  // Without a skin the ball would rest at 9, its radius of 0.5 above the top at 9.5. The ground's
  // skin of 0.1 would lift it to 8.9, and the range allows for it sinking in a little.
  EXPECT_LT(number("objects.world.ball.y"), 9.f);
  EXPECT_NEAR(number("objects.world.box.x"), 0.f, 0.01f);
  EXPECT_GE(number("removed"), frames); // once per step
  // Not a projectile: no velocities written back.
  EXPECT_EQ("0 0", eval("objects.world.box.xVel .. ' ' .. objects.world.box.yVel"));

  // Velocity on a sleeping body leaves it asleep; an impulse wakes it.
  ASSERT_EQ("", run("setVelocity('box', 5, 0)"));
  // The frame in between matters: the awake flag is written by the update, so before it the global
  // would still hold the old answer.
  step();
  EXPECT_FALSE(host().getBoolean("hasAwakeObjects"));
  // Negative y points up, so the impulse of 10 throws the box of mass 1 off the ground.
  ASSERT_EQ("", run("applyImpulse('box', 0, -10, 0, 8.5)"));
  step();
  EXPECT_TRUE(host().getBoolean("hasAwakeObjects"));
  EXPECT_TRUE(host().getBoolean("hasMovingObjects"));
  EXPECT_EQ("false", eval("objects.world.box.sleeping"));
}

// The second true-or-false use is the point here: the ninth argument of createCircle marks the
// bird as a projectile, and only then is its velocity written to the script table.
TEST_F(PhysicsHost, ProjectilesReportTheirVelocityAndLevelLimitsFreeze) {
  ASSERT_EQ("", run("setLevelLimits(-5, 0, 5, 0) setPhysicsEnabled(true)\n"
                    "createCircle('bird', '', 0, 0, 0.5, 1, 0.5, 0, true, 1)\n"
                    "setVelocity('bird', 30, 0)\n"));
  // At 30 units a second the bird covers about one unit per frame. After this frame it is near x =
  // 1, inside the limit of 5; the ten frames that follow carry it beyond.
  step();
  EXPECT_GT(number("objects.world.bird.xVel"), 29.f);
  // The key does not exist before the object is frozen, hence nil and not false.
  EXPECT_EQ("nil", eval("objects.world.bird.frozen"));
  for (int i = 0; i < 10; ++i)
    step();
  EXPECT_EQ("true", eval("objects.world.bird.frozen"));
  // The frozen bird still counts for this flag, so the scripts go on seeing movement after it has
  // left the level.
  EXPECT_TRUE(host().getBoolean("hasMovingObjects"));
  EXPECT_FALSE(host().getBoolean("hasMovingObjectsZeroTolerance")); // projectiles do not count
}

// Each of the three create functions notes a sprite name that no sheet
// holds, once per name however many objects use it; setSprite keeps quiet.
TEST_F(PhysicsHost, MissingSpritesAreNotedOncePerName) {
  // boxart is used by two boxes and a polygon but noted once. The empty name of 'd' and the later
  // setSprite to 'other' must add nothing to the log.
  ASSERT_EQ("", run("createBox('a', 'boxart', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('b', 'boxart', 2, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createCircle('c', 'ballart', 4, 0, 0.5, 1, 0.5, 0, false, 1)\n"
                    "clearVertices() addVertex(-1, 0) addVertex(1, 0) addVertex(0, -1)\n"
                    "createPolygon('p', 'boxart', 6, 0, 2, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('d', '', 8, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "setSprite('d', 'other')\n"));
  EXPECT_EQ(1, log.count("Sprite not found: boxart\n"));
  EXPECT_EQ(1, log.count("Sprite not found: ballart\n"));
  // The total is what proves the quiet cases: one line each for boxart and ballart, and no third
  // line for 'd' or 'other'.
  EXPECT_EQ(2, log.countContaining("Sprite not found"));
}

TEST_F(PhysicsHost, ShapesJointsAndQueries) {
  // Joint 'j' is given no points and takes the centres of its two bodies. Joint 'k' is of type 3,
  // which makes a record without a Box2D joint, and passes its coordinate type as a string. The
  // position of 'b' changes only after both joints are made.
  ASSERT_EQ("", run("clearVertices() addVertex(-1, 0) addVertex(1, 0) addVertex(0, -1)\n"
                    "createPolygon('tri', 'none', 0, 0, 2, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('b', '', 4, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createJoint('j', 'a', 'b', 1)\n"
                    "createJoint('k', 'a', 'b', 3, '1.5')\n"
                    "setRotation('a', -1)\n"
                    "setPosition('b', 6, 2)\n"
                    "px, py = getWorldPoint('a', 1, 0)\n"));
  EXPECT_EQ("polygon 2 1", eval("objects.world.tri.type .. ' ' .. objects.world.tri.width .. ' ' "
                                ".. objects.world.tri.height"));
  EXPECT_EQ(1, log.count("Sprite not found: none\n"));
  // The second point is still (4, 0) although 'b' has moved to (6, 2): the record keeps the points
  // from the time the joint was made.
  EXPECT_EQ("0 0 4 0 1 0", eval("objects.joints.j.x1 .. ' ' .. objects.joints.j.y1 .. ' ' .. "
                                "objects.joints.j.x2 .. ' ' .. objects.joints.j.y2 .. ' ' .. "
                                "objects.joints.j.type .. ' ' .. objects.joints.j.coordType"));
  // The string '1.5' is taken as a number and ends up as 2. Without points in the call, a type 3
  // record gets no point keys.
  EXPECT_EQ("2 nil", eval("objects.joints.k.coordType .. ' ' .. _G.tostring(objects.joints.k.x1)"));
  // Angles are brought into the range from 0 to a full turn, so -1 is stored as about 5.283.
  EXPECT_NEAR(number("objects.world.a.angle"), 6.2831855f - 1.f, 1e-5f);
  EXPECT_NEAR(number("getAngle('a')"), 6.2831855f - 1.f, 1e-5f);
  // 'a' lies at the origin, so its local point (1, 0) lands at the cosine and sine of its angle.
  EXPECT_NEAR(number("px"), std::cos(6.2831855f - 1.f), 1e-5f);
  EXPECT_NEAR(number("py"), std::sin(6.2831855f - 1.f), 1e-5f);
  EXPECT_EQ("6 2", eval("objects.world.b.x .. ' ' .. objects.world.b.y"));
  // Both records must be there now, or the check for none after 'b' is replaced would prove
  // nothing.
  ASSERT_EQ(2, app->scriptHost()->physics().joints().size());

  // Re-using a name replaces the object; removing an end drops both joints.
  ASSERT_EQ("", run("createBox('b', '', 8, 0, 1, 1, 1, 0.5, 0, true, false, 1)"));
  EXPECT_EQ(0, app->scriptHost()->physics().joints().size());
  EXPECT_EQ("nil nil", eval("_G.tostring(objects.joints.j) .. ' ' .. "
                            "_G.tostring(objects.joints.k)"));
  // If replacing 'b' left its old body in the world, this would be 4, although the script table
  // would look right.
  EXPECT_EQ(3, app->scriptHost()->world()->GetBodyCount()); // tri, a, b: no ghost
  ASSERT_EQ("", run("removeObject('tri')"));
  // 'tri' has gone from the world itself; 'a' and 'b' remain.
  EXPECT_EQ(2, app->scriptHost()->world()->GetBodyCount());

  // Object parameters: 2 re-types the body, 1.9 truncates to the bird pass flag.
  ASSERT_EQ("", run("setObjectParameter('a', 2, 0) setObjectParameter('b', 1.9, 1)"));
  // Parameter 2 takes a Box2D body type as its value, and 0 is b2_staticBody.
  EXPECT_EQ(b2_staticBody, app->scriptHost()->physics().find("a")->body->GetType());
  EXPECT_TRUE(app->scriptHost()->physics().find("b")->inBirdPass);
  ASSERT_EQ("", run("setMaterial('b', 'rock') setMaterial('b', 'glass')"));
  // The first material stays: the later call with 'glass' succeeds but does not replace rock.
  EXPECT_EQ(MATERIAL_ROCK, app->scriptHost()->physics().find("b")->material);

  // Polygons outside what the world takes are refused before anything changes.
  ASSERT_EQ("", run("clearVertices() addVertex(0, 0) addVertex(1, 0)"));
  // Two vertices cannot form a polygon. The call must fail before it writes a record, so the table
  // has no entry for 'bad' afterwards.
  EXPECT_NE("", run("createPolygon('bad', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"));
  EXPECT_EQ("nil", eval("objects.world.bad"));
}

TEST_F(PhysicsHost, UnknownNamesAreErrorsOrNothingAsEachFunctionSays) {
  // The rows run in order against one game. The call that makes 't' joins two unknown objects,
  // which type 3 permits since no body is needed, and the row after it removes that record again.
  // Joint type 1 needs real bodies and reports the missing one.
  const struct {
    const char* call;
    const char* error; // "" when the call does nothing
  } cases[] = {
      {"setPosition('nobody', 1, 2)", "setPosition: no object named \"nobody\""},
      {"setRotation('nobody', 1)", "setRotation: no object named \"nobody\""},
      {"setSprite('nobody', 's')", "setSprite: no object named \"nobody\""},
      {"setMaterial('nobody', 'wood')", "setMaterial: no object named \"nobody\""},
      {"setTexture('nobody', 'sheet')", "setTexture: no object named \"nobody\""},
      {"setSleeping('nobody', true)", "setSleeping: no object named \"nobody\""},
      {"setObjectParameter('nobody', 1, 1)", "setObjectParameter: no object named \"nobody\""},
      {"getAngle('nobody')", "getAngle: no object named \"nobody\""},
      {"getWorldPoint('nobody', 0, 0)", "getWorldPoint: no object named \"nobody\""},
      {"createJoint('j', 'nobody', 'box', 1)", "createJoint: no object named \"nobody\""},
      {"setTexture('box', 'nosheet')", "setTexture: no sprite sheet named \"nosheet\""},
      {"applyImpulse('nobody', 1, 1, 0, 0)", ""},
      {"applyForce('nobody', 1, 1, 0, 0)", ""},
      {"setVelocity('nobody', 1, 1)", ""},
      {"setAngularVelocity('nobody', 1)", ""},
      {"removeObject('nobody')", ""},
      {"destroyJoint('nobody')", ""},
      {"createJoint('t', 'nobody', 'none', 3)", ""},
      {"destroyJoint('t')", ""},
  };
  // The box must exist so that setTexture gets past the object lookup and fails on the missing
  // sheet instead.
  ASSERT_EQ("", run("createBox('box', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)"));
  for (const auto& c : cases) {
    // The expected text is searched for within the message, as the error that reaches the caller
    // may carry more around it.
    std::string error = run(c.call);
    if (*c.error)
      EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << ": " << error;
    else
      EXPECT_EQ("", error) << c.call;
  }
  // The refused joint must not leave a record behind, and the one made as 't' must be gone after
  // its destroyJoint.
  EXPECT_EQ("nil", eval("objects.joints.j"));
  EXPECT_EQ("nil", eval("objects.joints.t"));
  // Wrong argument types are the bridge's type errors.
  EXPECT_NE("", run("createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, 1, false, 1)"));
  // Lua itself would turn a number into a string on request, so this shows that the bridge insists
  // on a real string for the name.
  EXPECT_NE("", run("getWorldPoint(1, 0, 0)"));
}

// Box2D would link such a joint into the body's joint list twice, and the
// next removal of the body (by name, by re-use or by a level load) would
// destroy it twice.
TEST_F(PhysicsHost, ADistanceJointFromAnObjectToItselfIsRefused) {
  // A level with an empty world, loaded at the end of the test to clear out bodies that are still
  // joined.
  data.write("plain.lua", "world = {}\n");
  ASSERT_EQ("", run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('b', '', 4, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"));
  // The rows cover the default centres, explicit points and coordinate type 2. The second names
  // two points half a unit apart and is refused all the same: the test is on the object names, not
  // on the distance.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"createJoint('j', 'a', 'a', 1)", "createJoint: \"j\" joins \"a\" to itself"},
      {"createJoint('j', 'b', 'b', 1, 1, 4, 0, 4.5, 0)", "createJoint: \"j\" joins \"b\" to itself"},
      {"createJoint('k', 'a', 'a', 1, 2)", "createJoint: \"k\" joins \"a\" to itself"},
  };
  for (const auto& c : cases) {
    std::string error = run(c.call);
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << ": " << error;
  }
  EXPECT_EQ("nil nil", eval("_G.tostring(objects.joints.j) .. ' ' .. "
                            "_G.tostring(objects.joints.k)"));
  // The host keeps its own list of joints beside Box2D's, and a refused call must add to neither.
  EXPECT_EQ(0, app->scriptHost()->physics().joints().size());
  EXPECT_EQ(0, app->scriptHost()->world()->GetJointCount());

  // A record without a physics joint may name one object twice.
  ASSERT_EQ("", run("createJoint('rope', 'a', 'a', 3) createJoint('j', 'a', 'b', 1)\n"
                    "setPhysicsEnabled(true)"));
  // A few frames with both joints in place show that the self-joined record does not disturb the
  // stepping.
  for (int i = 0; i < 5; ++i)
    step();
  ASSERT_EQ("", run("removeObject('a')"));
  // Removing 'a' must take the rope along as well as 'j', although the rope has no Box2D joint
  // through which it could be found.
  EXPECT_EQ(0, app->scriptHost()->physics().joints().size());
  EXPECT_EQ(1, app->scriptHost()->world()->GetBodyCount());
  // This covers the two other ways a joined body goes. Re-creating 'a' drops the first 'j' with
  // the old body, so the name is free for the second one, and loadLevel then clears the world
  // while that joint is still attached.
  ASSERT_EQ("", run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createJoint('j', 'a', 'b', 1)\n"
                    "createBox('a', '', 1, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createJoint('j', 'a', 'b', 1)\n"
                    "loadLevel('plain')"));
  EXPECT_EQ(0, app->scriptHost()->world()->GetBodyCount());
  EXPECT_EQ(0, app->scriptHost()->world()->GetJointCount());
}

// Sizes the world cannot hold (a box of width 0 has a NaN centre that spreads
// through its contacts) are refused before the name's old object goes.
TEST_F(PhysicsHost, SizesOutsideTheWorldsRangeAreRefusedBeforeAnythingChanges) {
  // The object that must survive the refused calls below. Its height of 2 differs from the heights
  // they ask for, so a replacement would show in the table.
  ASSERT_EQ("", run("createBox('b', '', 0, 0, 1, 2, 1, 0.5, 0, true, false, 1)"));
  // How a NaN is printed, with or without a sign, depends on the C library, so those rows stop
  // before the number and look for "nan" separately. Rows with density 0 show that sizes are
  // checked for immovable objects as well.
  const struct {
    const char* call;
    const char* error;
    const char* value;
  } refused[] = {
      {"createBox('b', '', 0, 0, 0, 1, 1, 0.5, 0, true, false, 1)", "createBox: the width of \"b\" is 0;", ""},
      {"createBox('b', '', 0, 0, 0, 1, 0, 0.5, 0, true, false, 1)", "createBox: the width of \"b\" is 0;", ""},
      {"createBox('b', '', 0, 0, 1, -2, 1, 0.5, 0, true, false, 1)", "createBox: the height of \"b\" is -2;", ""},
      {"createBox('b', '', 0, 0, 0.02, 1, 1, 0.5, 0, true, false, 1)", "createBox: the width of \"b\" is 0.02;", ""},
      {"createBox('b', '', 0, 0, 0/0, 1, 1, 0.5, 0, true, false, 1)", "createBox: the width of \"b\" is ", "nan"},
      {"createBox('b', '', 0, 0, 1, 1/0, 1, 0.5, 0, true, false, 1)", "createBox: the height of \"b\" is inf;", ""},
      {"createBox('b', '', 0, 0, 1e30, 1, 1, 0.5, 0, true, false, 1)", "createBox: the width of \"b\" is 1e+30;", ""},
      {"createCircle('b', '', 0, 0, 0, 1, 0.5, 0, false, 1)", "createCircle: the radius of \"b\" is 0;", ""},
      {"createCircle('b', '', 0, 0, -0.5, 1, 0.5, 0, false, 1)", "createCircle: the radius of \"b\" is -0.5;", ""},
      {"createCircle('b', '', 0, 0, 0/0, 0, 0.5, 0, false, 1)", "createCircle: the radius of \"b\" is ", "nan"},
      {"createCircle('b', '', 0, 0, 20000, 1, 0.5, 0, false, 1)", "createCircle: the radius of \"b\" is 20000;", ""},
  };
  for (const auto& c : refused) {
    std::string error = run(c.call);
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << ": " << error;
    EXPECT_NE(std::string::npos, error.find(c.value)) << c.call << ": " << error;
    EXPECT_NE(std::string::npos, error.find("it must be from 0.025 to 10000")) << error;
  }
  EXPECT_EQ("box 1 2", eval("objects.world.b.type .. ' ' .. objects.world.b.width .. ' ' .. "
                            "objects.world.b.height"));
  ASSERT_EQ(1, app->scriptHost()->world()->GetBodyCount());
  // 1 by 2 at density 1 gives mass 2: the body in the world, not just its record, is the old one.
  EXPECT_FLOAT_EQ(2.f, app->scriptHost()->physics().find("b")->body->GetMass());

  // The ends of the ranges are taken, and such bodies step without NaN.
  ASSERT_EQ("", run("createBox('thin', '', 0, -5, 0.025, 0.025, 0.0001, 0, 0, true, false, 1)\n"
                    "createBox('wide', '', 0, 10000, 10000, 10000, 0, 10000, 10000, true, false, 1)\n"
                    "createCircle('big', '', -5000, 0, 10000, 10000, 0.5, 0, false, 1)\n"
                    "setPhysicsEnabled(true)"));
  // Ten frames give the extreme bodies time to touch and exchange impulses, which is where an
  // overflow or a division by a tiny mass would turn into NaN.
  for (int i = 0; i < 10; ++i)
    step();
  // 'wide' is left out because its density of 0 keeps it still. 'b' is the ordinary body among
  // them, which a NaN could reach through contacts.
  for (const char* name : {"thin", "big", "b"}) {
    const b2Body* body = app->scriptHost()->physics().find(name)->body;
    EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y) &&
                std::isfinite(body->GetAngle()))
        << name;
  }
}

// Every number bound for the world is checked before anything is made or
// changed: a NaN or a huge number would hang the step or trip Box2D's asserts.
TEST_F(PhysicsHost, NumbersForTheWorldAreCheckedBeforeAnythingChanges) {
  // Two boxes alike in all but position. 'a' is the target of the refused calls and 'b' stays
  // untouched as the twin to compare it with.
  ASSERT_EQ("", run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('b', '', 4, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"));
  // Rows whose value is NaN end before the number, since its printed sign varies. Names differ on
  // purpose: 'a' exists and must keep its state, while 'c' and 'j' do not exist and must not come
  // into being.
  const struct {
    std::string call;
    const char* error;
    const char* range;
  } refused[] = {
      {"createBox('a', '', 0/0, 0, 1, 1, 1, 0.5, 0, true, false, 1)", "createBox: the x of \"a\" is ",
       "from -10000 to 10000"},
      {"createBox('c', '', 0, 1e30, 1, 1, 1, 0.5, 0, true, false, 1)",
       "createBox: the y of \"c\" is 1e+30;", "from -10000 to 10000"},
      {"createBox('c', '', 0, 0, 1, 1, -1, 0.5, 0, true, false, 1)",
       "createBox: the density of \"c\" is -1;", "0 or from 0.0001 to 10000"},
      {"createBox('c', '', 0, 0, 1, 1, 1e-5, 0.5, 0, true, false, 1)",
       "createBox: the density of \"c\" is 1e-05;", "0 or from 0.0001 to 10000"},
      {"createBox('c', '', 0, 0, 1, 1, 1, -0.5, 0, true, false, 1)",
       "createBox: the friction of \"c\" is -0.5;", "from 0 to 10000"},
      {"createBox('c', '', 0, 0, 1, 1, 1, 0.5, 1/0, true, false, 1)",
       "createBox: the restitution of \"c\" is inf;", "from 0 to 10000"},
      {"createCircle('c', '', -1/0, 0, 1, 1, 0.5, 0, false, 1)", "createCircle: the x of \"c\" is -inf;",
       "from -10000 to 10000"},
      {"createCircle('c', '', 0, 0, 1, 0/0, 0.5, 0, false, 1)", "createCircle: the density of \"c\" is ",
       "0 or from 0.0001 to 10000"},
      {"createCircle('c', '', 0, 0, 1, 1, 0.5, -1, false, 1)",
       "createCircle: the restitution of \"c\" is -1;", "from 0 to 10000"},
      {"clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0/0, 1)\n"
       "createPolygon('c', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
       "createPolygon: the vertex x of \"c\" is ", "from -10000 to 10000"},
      {"clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)\n"
       "createPolygon('c', '', 20000, 0, 1, 1, 1, 0.5, 0, true, false, 1)",
       "createPolygon: the x of \"c\" is 20000;", "from -10000 to 10000"},
      {"createJoint('j', 'a', 'b', 1, 1, 0/0, 0, 4, 0)", "createJoint: the x1 of \"j\" is ",
       "from -10000 to 10000"},
      {"createJoint('j', 'a', 'b', 1, 2, 0, 0, 0, -1e20)", "createJoint: the y2 of \"j\" is -1e+20;",
       "from -10000 to 10000"},
      {"applyImpulse('a', 0/0, 0, 0, 0)", "applyImpulse: the impulse x of \"a\" is ",
       "from -10000 to 10000"},
      {"applyImpulse('a', 0, 1, 0, 1e30)", "applyImpulse: the point y of \"a\" is 1e+30;",
       "from -10000 to 10000"},
      {"applyForce('a', 0, 1/0, 0, 0)", "applyForce: the force y of \"a\" is inf;",
       "from -10000 to 10000"},
      {"applyForce('a', 1, 0, -20000, 0)", "applyForce: the point x of \"a\" is -20000;",
       "from -10000 to 10000"},
      {"setPosition('a', 0, 0/0)", "setPosition: the y of \"a\" is ", "from -10000 to 10000"},
      {"setRotation('a', 1/0)", "setRotation: the angle of \"a\" is inf;", "from -10000 to 10000"},
      {"setVelocity('a', 1e5, 0)", "setVelocity: the velocity x of \"a\" is 100000;",
       "from -10000 to 10000"},
      {"setAngularVelocity('a', 0/0)", "setAngularVelocity: the angular velocity of \"a\" is ",
       "from -10000 to 10000"},
      {"setMaxTranslation(-1)", "setMaxTranslation: the translation limit is -1;", "from 0 to 10000"},
      {"setMaxTranslation(0/0)", "setMaxTranslation: the translation limit is ", "from 0 to 10000"},
  };
  const b2World& world = *app->scriptHost()->world();
  // These references are held across the whole loop, including a refused createBox that re-uses
  // the name 'a'. They stay valid only because such a call fails before the old body is destroyed.
  const b2Body& a = *app->scriptHost()->physics().find("a")->body;
  for (const auto& c : refused) {
    std::string error = run(c.call);
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.call << ": " << error;
    EXPECT_NE(std::string::npos, error.find(c.range)) << c.call << ": " << error;
    // The state is compared after each call rather than once at the end, so the failure message
    // names the call that changed something.
    EXPECT_EQ(2, world.GetBodyCount()) << c.call;
    EXPECT_EQ(0, world.GetJointCount()) << c.call;
    EXPECT_EQ(0, app->scriptHost()->physics().joints().size()) << c.call;
    EXPECT_EQ(b2Vec2(0.f, 0.f), a.GetPosition()) << c.call;
    EXPECT_EQ(0.f, a.GetAngle()) << c.call;
    EXPECT_EQ(b2Vec2(0.f, 0.f), a.GetLinearVelocity()) << c.call;
    EXPECT_EQ(0.f, a.GetAngularVelocity()) << c.call;
    // The translation limit is one global of the physics library, not a member of the world, so a
    // value left here would reach other worlds too.
    EXPECT_EQ(2.f, b2_userMaxTranslation) << c.call;
  }
  EXPECT_EQ("nil nil 0 0", eval("_G.tostring(objects.world.c) .. ' ' .. "
                                "_G.tostring(objects.joints.j) .. ' ' .. objects.world.a.x .. "
                                "' ' .. objects.world.a.angle"));
  // Numbers of an object that is not there are still refused.
  EXPECT_NE("", run("setVelocity('nobody', 0/0, 0)"));
  // No force was left on the body: it falls as its twin does.
  const b2Body& b = *app->scriptHost()->physics().find("b")->body;
  // Physics is switched on only now. Had it run during the loop, gravity would have changed the
  // zeros compared there.
  ASSERT_EQ("", run("setPhysicsEnabled(true)"));
  step();
  // A force only gathers on a body until the next step, so the velocity checks in the loop could
  // not see one. After a step from the same state, any leftover would set 'a' apart from 'b'.
  EXPECT_EQ(b.GetLinearVelocity(), a.GetLinearVelocity());
  EXPECT_EQ(b.GetAngularVelocity(), a.GetAngularVelocity());

  // The ends of the ranges are taken.
  ASSERT_EQ("", run("setPosition('a', 10000, -10000) setRotation('a', -10000)\n"
                    "setVelocity('a', 10000, -10000) setAngularVelocity('a', 10000)\n"
                    "applyImpulse('a', -10000, 10000, 10000, -10000)\n"
                    "applyForce('a', 10000, 10000, 10000, 10000)\n"
                    "createJoint('j', 'a', 'b', 1, 1, 10000, -10000, -10000, 10000)\n"
                    "setMaxTranslation(10000) setMaxTranslation(0)"));
  // The last call set 0, the lower end of the range.
  EXPECT_EQ(0.f, b2_userMaxTranslation);
  // Puts the global back to 2, the value the loop above expects, so that tests run later in the
  // same process do not inherit a limit of 0.
  b2SetMaxTranslation(2.f);
  EXPECT_EQ(1, world.GetJointCount());
}

TEST_F(PhysicsHost, JointCoordTypesSaturateAndNilPointsReadAsZero) {
  ASSERT_EQ("", run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
                    "createBox('b', '', 4, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"));
  // Type 0 measures between the centres, 4 apart. Type 1 takes world points: (0, 0) to (4, 3)
  // gives 5. Type 2 takes points local to the bodies: 0.5 on 'a' and the centre of 'b' at 4 leave
  // 3.5. NaN becomes type 0, while huge values stop at the ends of int32; there the length is 1,
  // the value a b2DistanceJointDef starts with.
  const struct {
    const char* call;
    int coordType;
    const char* keys; // x1 y1 x2 y2 as written, "nil" for none
    float length;     // of the distance joint; 0 for none
  } cases[] = {
      {"createJoint('j', 'a', 'b', 1, 0/0)", 0, "0 0 4 0", 4.f},
      {"createJoint('j', 'a', 'b', 1, 1e30)", INT32_MAX, "0 0 4 0", 1.f},
      {"createJoint('j', 'a', 'b', 1, -1/0)", INT32_MIN, "0 0 4 0", 1.f},
      {"createJoint('j', 'a', 'b', 1, 1, nil, nil, 4, 3)", 1, "0 0 4 3", 5.f},
      {"createJoint('j', 'a', 'b', 1, 2, 0.5, nil)", 2, "0.5 0 0 0", 3.5f},
      {"createJoint('j', 'a', 'b', 3, 0, nil, nil, nil, nil)", 0, "nil", 0.f},
  };
  for (const auto& c : cases) {
    ASSERT_EQ("", run(c.call)) << c.call;
    // The reference points into the host's list and must not be used after destroyJoint at the end
    // of the round.
    const JointData& joint = app->scriptHost()->physics().joints()[0];
    EXPECT_EQ(c.coordType, joint.coordType) << c.call;
    // In Lua 0 counts as true, so a point at 0 is still listed; only a missing x1 yields the text
    // 'nil'.
    EXPECT_EQ(c.keys, eval("objects.joints.j.x1 and objects.joints.j.x1 .. ' ' .. "
                           "objects.joints.j.y1 .. ' ' .. objects.joints.j.x2 .. ' ' .. "
                           "objects.joints.j.y2 or 'nil'"))
        << c.call;
    // A length above 0 is given only in rows of type 1, whose joint is a distance joint, so the
    // cast fits. The type 3 row must have no Box2D joint.
    if (c.length > 0.f)
      EXPECT_FLOAT_EQ(c.length, static_cast<b2DistanceJoint*>(joint.joint)->GetLength()) << c.call;
    else
      EXPECT_EQ(nullptr, joint.joint) << c.call;
    // Emptying the list makes the next row's joint number 0 again.
    ASSERT_EQ("", run("destroyJoint('j')"));
  }
}

TEST_F(PhysicsHost, ParticleLimitsAndTheGlobalTable) {
  Particles& particles = app->scriptHost()->particles();
  // The host starts with these limits itself: no script here has set them. From 40 particles on
  // bursts are halved, and 125 is the most that may live at once.
  EXPECT_EQ(40, particles.effects().softLimit());
  EXPECT_EQ(0.5f, particles.effects().softLimitFactor());
  EXPECT_EQ(125, particles.effects().hardLimit());
  // The scripts must also find a global table named particles, which exists without any script
  // having made it here.
  EXPECT_EQ("table", eval("_G.type(_G.particles)"));
}

} // namespace
