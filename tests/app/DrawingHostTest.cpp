// The drawing functions as the scripts call them: what reaches the context,
// in which order, through the scene, the plain natives, the trajectories,
// the theme and text wrapping.
#include "AppFixtures.h"
#include "GameFixture.h"

#include "game/Resources.h"
#include "gr/RenderState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using apptest::GameFixture;

// The host with the scene fixtures' sheets in its registry: "small" (8 x 8,
// pivot 0) of mask.dat for the objects, the material sheet for textures,
// and INGAME_BIRDS_1 with the trajectory dots TRAIL_WHITE_1 to _3 (2, 4
// and 6 square) and the puff BIRD_SPECIAL (8 square), each pivoted at its
// centre.
class DrawingHost : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(fixtures.made());
    start();
    game::Resources& res = *app->resources();
    res.setPath(fixtures.folder().c_str());
    for (const char* sheet : {"layers.dat", "mask.dat", "material.dat", "INGAME_BIRDS_1.dat"})
      ASSERT_TRUE(res.createSpriteSheet(sheet, false)) << sheet;
    ASSERT_EQ("", run("objects.world = {} objects.joints = {}"));
    clear();
  }
  void clear() {
    context->events.clear();
    context->quads.clear();
  }
  // The quads' sizes in the order drawn.
  std::vector<float> quadWidths() const {
    std::vector<float> widths;
    for (const apptest::SceneDraw& q : context->quads)
      widths.push_back(q.width);
    return widths;
  }

  const apptest::SceneFixtures& fixtures = apptest::SceneFixtures::shared();
};

// The bucket of a name in a table of 37 buckets (h = 31 h + signed byte).
int bucket(const std::string& name) {
  uint32_t h = 0;
  for (char c : name)
    h = h * 31u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(c)));
  return static_cast<int>((h & 0x7fffffffu) % 37u);
}

TEST_F(DrawingHost, ObjectsInTheirPassesInTheOrderOfTheObjectTable) {
  // Created in this order at x = 1, 2, ...; the table walks them by bucket.
  struct Object {
    const char* name;
    const char* create; // the arguments of createBox after name, sprite and x, or of
                        // createCircle when they begin with "circle"
    const char* then;   // more Lua for the object, or ""
    int passes[2];      // 1 plain static, 0 masked, 2 moving, 3 projectiles, 4 front; -1 none
  } objects[] = {
      {"moving", "0, 0.1, 0.1, 1, 0, 0, true, false, 1", "", {2, -1}},
      {"static", "0, 0.1, 0.1, 0, 0, 0, true, false, 1", "", {1, -1}},
      {"staticMasked", "0, 0.1, 0.1, 0, 0, 0, true, false, 1", "setTexture('staticMasked', 'material')",
       {0, -1}},
      {"movingTextured", "0, 0.1, 0.1, 1, 0, 0, true, false, 1",
       "setTexture('movingTextured', 'material')", {2, -1}},
      {"bird", "0, 0.1, 0.1, 1, 0, 0, true, true, 1", "", {3, -1}},
      {"staticBird", "0, 0.1, 0.1, 0, 0, 0, true, true, 1", "", {1, 3}},
      {"withBird", "0, 0.1, 0.1, 1, 0, 0, true, false, 1", "setObjectParameter('withBird', 1, 1)",
       {3, -1}},
      {"front", "0, 0.1, 0.1, 1, 0, 0, true, false, 5.5", "", {4, -1}},
      {"frontStatic", "0, 0.1, 0.1, 0, 0, 0, true, true, 5.5",
       "setTexture('frontStatic', 'material')", {4, -1}},
      {"almostFront", "0, 0.1, 0.1, 1, 0, 0, true, false, 4.9", "", {2, -1}},
      {"ignoring", "circle 0, 0.1, 1, 0, 0, false, 999.5", "", {4, -1}},
      {"noSprite", "0, 0.1, 0.1, 0, 0, 0, true, false, 1", "", {-1, -1}},
  };
  const int count = sizeof objects / sizeof objects[0];
  std::vector<int> buckets;
  for (int i = 0; i < count; ++i) {
    const Object& o = objects[i];
    std::string sprite = std::string(o.name) == "noSprite" ? "" : "small";
    std::string args = o.create;
    bool circle = args.compare(0, 7, "circle ") == 0;
    ASSERT_EQ("", run(std::string(circle ? "createCircle" : "createBox") + "('" + o.name +
                      "', '" + sprite + "', " + std::to_string(i + 1) + ", " +
                      (circle ? args.substr(7) : args) + ")\n" + o.then));
    buckets.push_back(bucket(o.name));
  }
  std::vector<int> sorted = buckets;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
      << "the names share a bucket";
  ASSERT_EQ("", run("addToTrajectory(1, 0, 0)\n"
                    "particleTable = { particles = { dust = {\n"
                    "  gravityX = 0, gravityY = 0, minVel = 0, maxVel = 0, minAngleVel = 0,\n"
                    "  maxAngleVel = 0, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1,\n"
                    "  maxScaleEnd = 1, lifeTime = 2, sheet = 'layers', sprites = { 'hills' } } } }\n"
                    "_G.particles.addParticles('dust', 1, 0, 0, 0, 0, 0)\n"
                    "setTopLeft(-100, -40)\n"));
  clear();
  ASSERT_EQ("", run("drawGameNative()"));

  // Each quad named by where it lands on the screen: (x + translation) x
  // scale - 100 is 20 x the object's x, also for the one drawn at half the
  // offset and twice the scale.
  std::vector<std::string> drawn;
  size_t quad = 0;
  for (const std::string& event : context->events) {
    if (event == "render") {
      drawn.push_back("masked");
    } else if (event.compare(0, 5, "draw ") == 0) {
      const apptest::SceneDraw& q = context->quads.at(quad++);
      if (q.image != "mask.png") {
        drawn.push_back(q.image == "birds.png" ? "dot" : "particle");
        continue;
      }
      int i = static_cast<int>(std::lround(((q.x + q.translationX) * q.scaleX - 100.f) / 20.f));
      ASSERT_TRUE(i >= 1 && i <= count) << event << " at " << q.x;
      std::string name = objects[i - 1].name;
      drawn.push_back(name);
      EXPECT_EQ(name == "ignoring" ? 2.f : 1.f, q.scaleX) << name;
      EXPECT_EQ(name == "ignoring" ? 50.f : 100.f, q.translationX) << name;
    }
  }
  std::vector<std::string> expected;
  for (int pass : {1, 0, 2, -2, 3, 4}) {
    if (pass == -2) {
      expected.push_back("dot"); // the trajectories between the moving objects and the projectiles
      continue;
    }
    std::vector<std::pair<int, std::string>> members;
    for (int i = 0; i < count; ++i)
      if (objects[i].passes[0] == pass || objects[i].passes[1] == pass)
        members.push_back({buckets[i], objects[i].name});
    std::sort(members.begin(), members.end());
    if (pass == 0 && !members.empty()) {
      expected.push_back("masked"); // the static textured objects in one primitive
      continue;
    }
    for (const auto& m : members)
      expected.push_back(m.second);
  }
  expected.push_back("particle");
  EXPECT_EQ(expected, drawn);
  // The masked one was queued alone.
  const lang::Ptr<apptest::RecordingPrimitive>& primitive = context->primitive;
  ASSERT_TRUE(primitive);
  EXPECT_EQ(6, primitive->getVertexCount());
}

TEST_F(DrawingHost, TrajectoryDotsCycleAndTheLastTwoShotsStay) {
  // Seven dots and a puff in trajectory 1 of bank 0, widths 2, 4, 6, then 8.
  ASSERT_EQ("", run("for i = 1, 7 do addToTrajectory(1, 10 * i, 0) end\n"
                    "addPuffToTrajectory(1, 0, 0)\n"
                    "addToTrajectory(3, 0, 0)\n"
                    "drawGameNative()"));
  EXPECT_EQ((std::vector<float>{2, 4, 6, 2, 4, 6, 2, 8, 2}), quadWidths());
  // Pivoted dots: the first at 10 less its pivot 1.
  EXPECT_FLOAT_EQ(9.f, context->quads.at(0).x);
  EXPECT_FLOAT_EQ(-1.f, context->quads.at(0).y);

  // The second shot fills bank 3 (trajectory 2 there is 4); both banks are
  // drawn in trajectory order, and the third shot empties bank 0 again.
  struct Step {
    const char* lua;
    std::vector<float> widths;
  } steps[] = {
      {"startNewTrajectory() addToTrajectory(2, 0, 0) addToTrajectory(2, 0, 0) "
       "addPuffToTrajectory(1, 0, 0)",
       {2, 4, 6, 2, 4, 6, 2, 8, 2, 8, 2, 4}},
      {"startNewTrajectory() addPuffToTrajectory(3, 0, 0)", {8, 8, 2, 4}},
      {"startNewTrajectory()", {8}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.lua);
    ASSERT_EQ("", run(s.lua));
    clear();
    ASSERT_EQ("", run("drawGameNative()"));
    EXPECT_EQ(s.widths, quadWidths());
  }

  // Numbers outside 1 to 3 are errors naming the function; nothing is added.
  for (const char* call : {"addToTrajectory(0, 1, 1)", "addToTrajectory(4, 1, 1)",
                           "addPuffToTrajectory(-1, 1, 1)", "addPuffToTrajectory(0/0, 1, 1)"}) {
    std::string function = std::string(call).substr(0, std::string(call).find('('));
    std::string error = run(call);
    EXPECT_NE(std::string::npos, error.find(function + ": no trajectory")) << call << ": " << error;
  }
  clear();
  ASSERT_EQ("", run("drawGameNative()"));
  EXPECT_EQ((std::vector<float>{8}), quadWidths());
}

TEST_F(DrawingHost, RectanglesLinesAndTexturedRectangles) {
  gr::RenderState& rs = context->getRenderState();
  struct Case {
    const char* lua;
    const char* event;
    bool resets; // the render state reset before drawing
  } cases[] = {
      {"drawRect(1, 0, 0, 0.5, 10.9, 20, 30, 25.5, false)", "fillRect 7fff0000 10 20 19 5", true},
      {"drawRect(0.2, 0.4, 1, 1, -5, -5, 5, 5, true)", "fillRect ff3366ff -5 -5 10 10", false},
      // Out of range components keep their low bits, as packed in 32 bits.
      {"drawRect(2, -1, 0, 1, 0, 0, 1, 1, false)", "fillRect ffff0100 0 0 1 1", true},
      {"drawLine2D(1.5, 2.5, 100.9, 50, 3.7, 255, 128, 0, 64)", "drawLine 40ff8000 1 2 100 50 3",
       false},
      // The sheet image (32 square) repeats, scrolling with the camera: its
      // texel (sprite.x, sprite.y) = (0, 0) at drawing (0, 0).
      {"setTopLeft(12, -3) drawTexturedRect('stone', 4, 8, 104.5, 58, false)",
       "drawImage material.png 32 32 12 -3 4 8 100 50", true},
      // keepState does not keep it.
      {"drawTexturedRect('stone', 0, 0, 1, 1, true)", "drawImage material.png 32 32 12 -3 0 0 1 1",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    rs.translationX = 7.f;
    rs.scaleX = 3.f;
    clear();
    ASSERT_EQ("", run(c.lua));
    EXPECT_EQ(std::vector<std::string>{c.event}, context->events);
    EXPECT_EQ(c.resets ? 0.f : 7.f, rs.translationX);
    EXPECT_EQ(c.resets ? 1.f : 3.f, rs.scaleX);
  }
  EXPECT_NE(std::string::npos,
            run("drawTexturedRect('nothing', 0, 0, 1, 1, false)")
                .find("drawTexturedRect: no sprite named \"nothing\""));
  // The sheet's sprites are not in the global name space by the sheet's name.
  EXPECT_NE("", run("drawTexturedRect('material', 0, 0, 1, 1, false)"));
}

TEST_F(DrawingHost, ThemesComeFromBlocksLuaOnceAndDrawAroundTheScene) {
  // blocks.lua runs in a new table kept as blockTable.
  data.write("scripts/blocks.lua",
             "themes = { day = {\n"
             "  color = { r = 10, g = 20, b = 30 }, groundColor = { r = 255, g = 0, b = 0 },\n"
             "  bgLayers = { { '', 'hills' } }, fgLayers = { { '', 'grass' } } } }\n");
  ASSERT_EQ("", run("episode4BGCranes = { startX = 8 }\n"
                    "setTheme('day')\n"
                    "drawBackgroundNative()"));
  EXPECT_EQ(0x000A141Eu, app->scriptHost()->backgroundColor());
  ASSERT_FALSE(context->quads.empty());
  EXPECT_EQ("layers.png", context->quads.front().image);
  EXPECT_FLOAT_EQ(16.f, context->quads.front().width);

  // The ground from the grass's base (8 - 3 = 5, at 1.5 x) down, then the grass.
  clear();
  ASSERT_EQ("", run("drawForegroundNative()"));
  ASSERT_FALSE(context->events.empty());
  EXPECT_EQ("fillRect ffff0000 0 7 800 594", context->events.front());
  EXPECT_FLOAT_EQ(20.f, context->quads.front().width);

  // Not loaded again: a second theme of the same table replaces the layers.
  data.write("scripts/blocks.lua", "error('loaded again')\n");
  ASSERT_EQ("", run("blockTable.themes.night = { color = { r = 0, g = 0, b = 0 },\n"
                    "  groundColor = { r = 0, g = 0, b = 0 }, bgLayers = {}, fgLayers = {} }\n"
                    "setTheme('night')"));
  EXPECT_EQ(0, app->scriptHost()->theme().backgroundLayers());
  EXPECT_NE("", run("setTheme('noon')"));
}

TEST_F(DrawingHost, ClipTextLeavesItsLinesForTheScripts) {
  EXPECT_NE(std::string::npos, run("clipText('none', 'AB', 25)").find("No font is set"));
  app->resources()->createBitmapFont("font.dat", false);
  app->resources()->useFont("font");
  // A is 10 wide, B 8 and the space 4.
  ASSERT_EQ("", run("clipText('none', 'AB BA', 25)"));
  EXPECT_EQ("2 AB BA 18", eval("#clippedText.lines .. ' ' .. clippedText.lines[1] .. ' ' .. "
                               "clippedText.lines[2] .. ' ' .. clippedText.widestLine"));
}

// The application releases the registry before the script host, whose
// shut-down runs calculatePlaytime: every function that reaches the
// registry then raises a script error naming itself, the others still run,
// and the settings are saved.
TEST_F(DrawingHost, ShutDownFunctionsThatNeedTheRegistryRaise) {
  app->resources()->createBitmapFont("font.dat", false);
  app->resources()->useFont("font");
  data.write("level.lua", "world = {}\n");
  ASSERT_EQ("", run("createBox('box', 'small', 1, 1, 1, 1, 1, 0, 0, true, false, 1)\n"
                    "createBox('spare', 'small', 4, 1, 1, 1, 1, 0, 0, true, false, 1)\n"
                    "setTexture('box', 'material')\n"
                    "blockTable = { themes = { day = {\n"
                    "  color = { r = 1, g = 2, b = 3 }, groundColor = { r = 0, g = 0, b = 0 },\n"
                    "  bgLayers = { { '', 'hills' } }, fgLayers = { { '', 'grass' } } } } }\n"
                    "episode4BGCranes = { startX = 8 }\n"
                    "setTheme('day')\n"
                    "particleTable = { particles = { dust = {\n"
                    "  gravityX = 0, gravityY = 0, minVel = 0, maxVel = 0, minAngleVel = 0,\n"
                    "  maxAngleVel = 0, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1,\n"
                    "  maxScaleEnd = 1, lifeTime = 2, sheet = 'layers', sprites = { 'hills' } } } }\n"
                    "_G.particles.addParticles('dust', 1, 0, 0, 0, 0, 0)\n"
                    "function calculatePlaytime()\n"
                    "  local calls = {\n"
                    "    clipText = function() clipText('none', 'AB', 25) end,\n"
                    "    loadLevel = function() loadLevel('level') end,\n"
                    "    drawTexturedRect = function() drawTexturedRect('hills', 0, 0, 1, 1, false) end,\n"
                    "    drawBackgroundNative = drawBackgroundNative,\n"
                    "    drawForegroundNative = drawForegroundNative,\n"
                    "    drawGameNative = drawGameNative,\n"
                    "    drawParticlesNative = drawParticlesNative,\n"
                    "    setTexture = function() setTexture('box', 'material') end,\n"
                    "    setSprite = function() setSprite('box', 'small') end,\n"
                    "    createBox = function()\n"
                    "      createBox('b', 'small', 1, 1, 1, 1, 1, 0, 0, true, false, 1) end,\n"
                    "    createCircle = function()\n"
                    "      createCircle('c', 'small', 1, 1, 1, 1, 0, 0, false, 1) end,\n"
                    "    createPolygon = function() clearVertices() addVertex(0, 0)\n"
                    "      addVertex(1, 0) addVertex(0, 1)\n"
                    "      createPolygon('p', 'small', 1, 1, 1, 1, 1, 0, 0, true, false, 1) end,\n"
                    "    addParticles = function()\n"
                    "      _G.particles.addParticles('dust', 1, 0, 0, 0, 0, 0) end,\n"
                    "    setTopLeft = function() setTopLeft(1, 2) end,\n"
                    "    removeObject = function() removeObject('spare') end,\n"
                    "  }\n"
                    "  settings.errors = {}\n"
                    "  for name, call in _G.pairs(calls) do\n"
                    "    local ok, message = _G.pcall(call)\n"
                    "    settings.errors[name] = ok and 'ran' or message\n"
                    "  end\n"
                    "end\n"));
  stop();
  start();
  const char* refused[] = {"clipText",        "loadLevel",          "drawTexturedRect",
                           "drawBackgroundNative", "drawForegroundNative", "drawGameNative",
                           "drawParticlesNative",  "setTexture",           "setSprite",
                           "createBox",            "createCircle",         "createPolygon",
                           "addParticles"};
  for (const char* name : refused)
    EXPECT_EQ(std::string("Trying to use ") + name + " after the resources have been destroyed",
              eval(std::string("settings.errors.") + name))
        << name;
  for (const char* name : {"setTopLeft", "removeObject"})
    EXPECT_EQ("ran", eval(std::string("settings.errors.") + name)) << name;
}

} // namespace
