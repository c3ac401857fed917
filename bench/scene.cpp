// The game scene of one frame (what drawGameNative draws): 300 objects in
// their four passes (a fifth of them static and masked by a material), the
// trajectory dots of two shots (180 dots, 6 puffs) and 100 particles,
// beside the same sprites drawn by direct Resources::drawSprite calls by
// name in the same order under the same render states (the masked objects
// as plain sprites).
// Both on an OpenGL 1 context of an 800 x 600 window (run under xvfb-run),
// each frame flushed and finished, so that the drawing counts alike.
#include <benchmark/benchmark.h>

#include "drawing/Camera.h"
#include "drawing/GameScene.h"
#include "drawing/Trajectories.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/RenderState.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Context.h"
#include "host/LuaPhysicsScripts.h"
#include "host/ScriptCallbacks.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "particles/ParticleEffects.h"
#include "physics/PhysicsWorld.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"
#include "res/FixedRegistry.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

const int OBJECTS = 300;
const int PARTICLES = 100;

// The scene fixtures' sheets and images, made in a fresh folder.
std::string makeFixtures() {
  char pattern[] = "/tmp/trebuchet-bench-XXXXXX";
  if (!mkdtemp(pattern))
    throw std::runtime_error("no temporary folder");
  std::string here = __FILE__;
  std::string root = here.substr(0, here.rfind("/bench/"));
  std::string command = "python3 '" + root + "/tools/make_volm.py' '" + root +
                        "/tests/app/fixtures/scene.json' '" + pattern + "' </dev/null";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("fixture maker failed");
  return pattern;
}

// One effect of the layers sheet.
class Effects : public ParticleTable {
public:
  void readEffect(const lang::String&, ParticleSystemData& e) override {
    e.sheet = "layers";
    e.sprites.add("hills");
    e.sprites.add("crane");
    e.minVel = 1.f;
    e.maxVel = 5.f;
    e.minAngleVel = -2.f;
    e.maxAngleVel = 2.f;
    e.minScaleBegin = 0.5f;
    e.maxScaleBegin = 1.f;
    e.minScaleEnd = e.maxScaleEnd = 0.2f;
    e.lifeTime = 100.f;
  }
};

// What the direct calls draw: a sprite by name under a render state.
struct Direct {
  lang::String sheet, sprite;
  float x, y;
  float translationX, translationY, scale, angle;
};

struct Scene {
  std::unique_ptr<platform::Window> window;
  lang::Ptr<gr::GL1_Context> context;
  lang::Ptr<game::Resources> resources;
  std::unique_ptr<FixedRegistry> registry;
  lua::LuaState state;
  lua::LuaTable host{&state};
  lua::LuaTable objects{&state};
  ScriptCallbacks callbacks;
  std::unique_ptr<LuaPhysicsScripts> scripts;
  std::unique_ptr<PhysicsWorld> world;
  Trajectories trajectories;
  Effects table;
  std::unique_ptr<ParticleEffects> particles;
  std::unique_ptr<GameScene> scene;
  Camera camera;
  std::vector<Direct> direct;
  std::string folder;
  int masked = 0;

  Scene() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return;
    platform::WindowParams params;
    params.title = "scene benchmark";
    params.width = 800;
    params.height = 600;
    window.reset(platform::windowSystem().createWindow(params));
    if (!window)
      return;
    context = gr::GL1_createContext(*window, 0);
    folder = makeFixtures();
    resources = new game::Resources(context);
    resources->setPath(folder.c_str());
    for (const char* sheet : {"layers.dat", "mask.dat", "material.dat", "INGAME_BIRDS_1.dat"})
      resources->createSpriteSheet(sheet, false);
    registry.reset(new FixedRegistry(*resources));
    host.setTable("objects", &objects);
    scripts.reset(new LuaPhysicsScripts(host, objects, callbacks));
    world.reset(new PhysicsWorld(scripts.get(), registry.get()));
    camera.topLeftX = -10;
    camera.topLeftY = -20;
    addObjects();
    addTrajectories();
    particles.reset(new ParticleEffects(registry.get(), &table));
    particles->setSoftLimit(1000, 1.f);
    particles->setHardLimit(1000);
    particles->addParticles("dust", PARTICLES, 400, 300, 600, 400, 0.f);
    addDirectParticles();
    scene.reset(new GameScene(context, *registry));
  }
  ~Scene() {
    if (!folder.empty())
      std::system(("rm -rf '" + folder + "'").c_str());
  }

  // Ten kinds in turn: two static masked, static, four moving, a projectile,
  // a front one and a turned moving one; 30 columns, 10 rows.
  void addObjects() {
    static const struct {
      const char* sprite;
      float density, zOrder;
      bool isBird, textured;
    } kinds[10] = {{"plus", 0, 1, false, true},   {"plus", 0, 1, false, true},
                   {"crane", 0, 1, false, false}, {"hills", 1, 1, false, false},
                   {"tower", 1, 1, false, false}, {"hills", 1, 1, false, false},
                   {"tower", 1, 1, false, false}, {"tower", 1, 1, true, false},
                   {"grass", 0, 5.5f, false, false}, {"crane", 1, 1, false, false}};
    for (int i = 0; i < OBJECTS; ++i) {
      const auto& k = kinds[i % 10];
      const float x = 0.5f + 1.3f * float(i % 30), y = 1.f + 1.4f * float(i / 30);
      ObjectDef def{("object" + std::to_string(i)).c_str(), k.sprite, x, y, k.density, 0.5f, 0.f,
                    true, k.isBird, k.zOrder};
      RenderObjectData& o = world->createBox(def, 0.5f, 0.5f);
      world->setRotation(o, 0.1f * float(i));
      if (k.textured) {
        world->setTexture(o, "material");
        ++masked;
      }
    }
    // The scene's order: the table's, pass by pass, the masked ones after
    // the other static ones.
    std::vector<Direct> maskedOnes;
    for (int pass = 1; pass <= 4; ++pass) {
      if (pass == 3)
        dotsAt = int(direct.size());
      for (PhysicsWorld::Objects::ConstIterator it(world->objects()); it.next();) {
        const RenderObjectData& o = *it.value();
        const bool front = o.zOrder >= 5.f, still = world->mass(o) == 0.f;
        const bool bird = o.isBird || o.inBirdPass;
        if ((pass == 1 && (front || !still)) || (pass == 2 && (front || still || bird)) ||
            (pass == 3 && (front || !bird)) || (pass == 4 && !front))
          continue;
        Direct d{"", o.sprite.name(), 20.f * o.renderX, 20.f * o.renderY, -camera.topLeftX,
                 -camera.topLeftY, 1.f, o.renderAngle};
        (pass == 1 && o.texture.sheetName() == "material" ? maskedOnes : direct).push_back(d);
      }
      if (pass == 1)
        direct.insert(direct.end(), maskedOnes.begin(), maskedOnes.end());
    }
  }

  // Three trajectories of 30 dots and a puff in each bank.
  void addTrajectories() {
    std::vector<Direct> dots;
    static const char* const names[3] = {"TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3"};
    for (int bank = 0; bank < 2; ++bank) {
      if (bank)
        trajectories.startNew();
      for (int n = 1; n <= 3; ++n) {
        for (int i = 0; i < 30; ++i) {
          float x = 25.f * float(i), y = 100.f * float(n + 3 * bank) - 0.1f * float(i * i);
          trajectories.addPoint(float(n), x, y);
          dots.push_back(Direct{"INGAME_BIRDS_1", names[i % 3], x, y, -camera.topLeftX,
                                -camera.topLeftY, 1.f, 0.f});
        }
        trajectories.addPuff(float(n), 750.f, 100.f * float(n));
        dots.push_back(Direct{"INGAME_BIRDS_1", "BIRD_SPECIAL", 750.f, 100.f * float(n),
                              -camera.topLeftX, -camera.topLeftY, 1.f, 0.f});
      }
    }
    direct.insert(direct.begin() + dotsAt, dots.begin(), dots.end());
  }

  void addDirectParticles() {
    const lang::Array<Particle>& ps = particles->particles();
    for (int i = 0; i < ps.size(); ++i) {
      const Particle& p = ps[i];
      direct.push_back(Direct{"layers", p.sprite.spriteName(), p.x / p.scale, p.y / p.scale,
                              -camera.topLeftX / p.scale, -camera.topLeftY / p.scale, p.scale,
                              p.angle});
    }
  }

  // The direct calls with the render state the scene would set.
  void drawDirect() {
    gr::RenderState& rs = context->getRenderState();
    for (const Direct& d : direct) {
      rs.translationX = d.translationX;
      rs.translationY = d.translationY;
      rs.scaleX = rs.scaleY = d.scale;
      rs.angle = d.angle;
      rs.m00 = rs.m11 = std::cos(d.angle);
      rs.m01 = std::sin(d.angle);
      rs.m10 = -rs.m01;
      rs.pivotX = float(resources->getSpritePivotX(d.sheet, d.sprite));
      rs.pivotY = float(resources->getSpritePivotY(d.sheet, d.sprite));
      resources->drawSprite(d.sheet, d.sprite, d.x, d.y, game::VPIVOT, game::HPIVOT);
    }
  }

  int dotsAt = 0;
};

Scene& scene() {
  static Scene* s = new Scene;
  return *s;
}

// Frames of draw on a cleared screen, flushed and finished.
template <class Draw>
void frames(benchmark::State& state, Draw draw) {
  Scene& s = scene();
  if (!s.context) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    s.context->clear(0xFF000000, true, true, true);
    draw(s);
    s.context->flushBatch();
    gr::gl1::gl.Finish();
  }
  state.counters["sprites"] = double(s.direct.size());
  state.counters["masked"] = s.masked;
  state.SetItemsProcessed(state.iterations() * int64_t(s.direct.size()));
}

void BM_DrawGameNative(benchmark::State& state) {
  frames(state, [](Scene& s) {
    s.scene->draw(*s.world, s.trajectories, s.particles.get(), s.camera);
  });
}
BENCHMARK(BM_DrawGameNative)->Unit(benchmark::kMicrosecond);

void BM_DirectDrawSprite(benchmark::State& state) {
  frames(state, [](Scene& s) { s.drawDirect(); });
}
BENCHMARK(BM_DirectDrawSprite)->Unit(benchmark::kMicrosecond);

} // namespace
