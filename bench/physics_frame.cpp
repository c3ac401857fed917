// One game frame of physics: a 300-box pyramid hit by a projectile, stepped at
// 1/30 s for 300 frames through the world's frame update (steps, collision
// rules calling Lua birdCollision / blockCollision, removeBlocks, the state
// written back to the objects' Lua tables), beside bare b2World::Step calls on
// the same world without a listener or filter. Nothing breaks (the blocks'
// strength is out of reach), so both worlds move alike.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "host/LuaPhysicsScripts.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "physics/PhysicsWorld.h"

namespace {

const int FRAMES = 300;
const int ROWS = 24; // 24 + 23 + ... + 1 = 300 boxes
// Boxes rest this far apart: twice the polygon radius less the linear slop.
const float GAP = 2 * b2_polygonRadius - b2_linearSlop;
const float PITCH = 1.f + GAP;

// Calls body(name, x, y, density, isBird, radius) for the ground, the
// pyramid's boxes (radius 0) and the projectile.
template <class F>
void eachBody(F body) {
  body("ground", 0.f, 5.f + 0.f, 0.f, false, 0.f);
  int n = 0;
  for (int row = 0; row < ROWS; ++row)
    for (int i = 0; i < ROWS - row; ++i)
      body(("box" + std::to_string(n++)).c_str(), (i - (ROWS - row - 1) * 0.5f) * PITCH,
           -(0.5f + GAP) - row * PITCH, 1.f, false, 0.f);
  body("bird", -25.f, -3.f, 5.f, true, 0.5f);
}

const float GROUND_HALF_WIDTH = 40.f, GROUND_HALF_HEIGHT = 5.f;
const b2Vec2 BIRD_VELOCITY(40.f, 0.f);

struct FrameTimes {
  double total = 0, worst = 0;
  void add(double seconds) {
    total += seconds;
    worst = std::max(worst, seconds);
  }
};

template <class F>
double timed(F f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* const SCRIPT =
    "objects.world = {}\n"
    "objects.joints = {}\n"
    "scoreTable = { blocks = { score = 0 } }\n"
    "blockTable = { damageFactors = { normal = {\n"
    "  damageMultiplier = { wood = 1 }, velocityMultiplier = { wood = 1 } } } }\n"
    "hits = 0\n"
    "function birdCollision(a, b, impact, damage) hits = hits + 1 end\n"
    "function blockCollision(a, b, damage, damaged) hits = hits + 1 end\n"
    "function removeBlocks() end\n";

void compile(lua::LuaTable& t, const std::string& source) {
  io::ByteArrayInputStream in(source.data(), static_cast<int>(source.size()));
  t.compile(in);
}

// The game's world with its Lua side.
struct GameWorld {
  lua::LuaState state;
  lua::LuaTable host{&state};
  lua::LuaTable objects{&state};
  LuaPhysicsScripts scripts{host, objects};
  PhysicsWorld world{&scripts, nullptr};

  GameWorld() {
    host.setTable("objects", &objects);
    compile(host, SCRIPT);
    lua::LuaTable tables = objects.getTable("world");
    eachBody([&](const char* name, float x, float y, float density, bool isBird, float radius) {
      ObjectDef def{name, "", x, y, density, 0.5f, 0.f, true, isBird, 0.f};
      RenderObjectData& o = radius > 0.f ? world.createCircle(def, radius)
                            : density == 0.f
                                ? world.createBox(def, 2 * GROUND_HALF_WIDTH, 2 * GROUND_HALF_HEIGHT)
                                : world.createBox(def, 1.f, 1.f);
      std::string source = std::string("objects.world['") + name + "'] = { name = '" + name +
                           "', material = 'wood', strength = 1e9, damageFactors = 'normal' }";
      compile(host, source);
      o.table = tables.getTable(name);
    });
    world.setVelocity("bird", math::float2(BIRD_VELOCITY.x, BIRD_VELOCITY.y));
  }
};

// The bare world: the same bodies, no listener, no filter.
std::unique_ptr<b2World> bareWorld() {
  std::unique_ptr<b2World> world(new b2World(b2Vec2(0.f, 20.f)));
  eachBody([&](const char*, float x, float y, float density, bool, float radius) {
    b2BodyDef bd;
    bd.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
    bd.position.Set(x, y);
    bd.angularDamping = radius > 0.f ? 2.f : 1.f;
    bd.bullet = radius > 0.f; // as the game's frame makes projectiles
    b2Body* body = world->CreateBody(&bd);
    b2PolygonShape box;
    b2CircleShape circle;
    circle.m_radius = radius;
    if (density == 0.f)
      box.SetAsBox(GROUND_HALF_WIDTH, GROUND_HALF_HEIGHT);
    else
      box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fd;
    fd.shape = radius > 0.f ? static_cast<b2Shape*>(&circle) : &box;
    fd.density = density;
    fd.friction = 0.5f;
    body->CreateFixture(&fd);
    if (radius > 0.f)
      body->SetLinearVelocity(BIRD_VELOCITY);
  });
  return world;
}

// Both worlds frame by frame, alternating, so that a busy machine slows both
// alike; the iteration time is the game's.
void BM_GameFrameBesideBareStep(benchmark::State& state) {
  FrameTimes game, bare;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GameWorld> g(new GameWorld);
    std::unique_ptr<b2World> b = bareWorld();
    state.ResumeTiming();
    double seconds = 0;
    for (int i = 0; i < FRAMES; ++i) {
      double s = timed([&] { g->world.advance(PhysicsWorld::STEP); });
      game.add(s);
      seconds += s;
      bare.add(timed([&] { b->Step(PhysicsWorld::STEP, 10, 10); }));
    }
    frames += FRAMES;
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(g->host.getNumber("hits"));
    state.PauseTiming();
    g.reset();
    b.reset();
    state.ResumeTiming();
  }
  state.counters["game_mean_us"] = game.total / frames * 1e6;
  state.counters["game_worst_us"] = game.worst * 1e6;
  state.counters["bare_mean_us"] = bare.total / frames * 1e6;
  state.counters["bare_worst_us"] = bare.worst * 1e6;
  state.counters["ratio"] = game.total / bare.total;
}
BENCHMARK(BM_GameFrameBesideBareStep)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
