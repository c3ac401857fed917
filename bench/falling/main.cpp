// Many boxes created in one frame above the ground, falling onto a pile: the
// bare Box2D world beside the game's physics world with the same bodies and
// settings, frame by frame.
//
//   bench_falling MODE [boxes] [frames] [seconds]
//
// MODE bare: b2World::Step once a frame, no listener or filter.
//      game: PhysicsWorld::advance with the scripts' side in Lua (the
//            collision rules calling blockCollision, removeBlocks after every
//            step, the write-back into objects.world), one step a frame.
//      clamped: as game, but each frame's dt is the CPU time the previous
//            frame took, at least 1/30 s (the game's 30 frames a second) and
//            at most 0.1 s (the shell's clamp): the frames of a game that
//            cannot keep up.
// boxes (10000) unit boxes stand in columns 1.5 apart, 100 to a row, from 5
// units above the ground upward; the run stops after frames (60) frames or
// once seconds (300) of CPU time have passed. Each frame prints its number,
// the steps it ran, its CPU time and the total, and the awake bodies.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <box2d/box2d.h>

#include "host/LuaPhysicsScripts.h"
#include "host/ScriptCallbacks.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "physics/PhysicsWorld.h"

namespace {

const int PER_ROW = 100;
const float PITCH = 1.5f;
const float GROUND_Y = 2.f, GROUND_HALF_WIDTH = 100.f, GROUND_HALF_HEIGHT = 2.f;
const float DENSITY = 1.f, FRICTION = 0.7f, RESTITUTION = 0.1f;

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Calls box(x, y) for every box, bottom row first.
template <class F>
void eachBox(int boxes, F box) {
  for (int i = 0; i < boxes; ++i)
    box((i % PER_ROW - PER_ROW / 2) * PITCH,
        GROUND_Y - GROUND_HALF_HEIGHT - 5.f - (i / PER_ROW) * PITCH);
}

int awakeBodies(b2World& world) {
  int n = 0;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    n += b->IsAwake();
  return n;
}

std::unique_ptr<b2World> bareWorld(int boxes) {
  std::unique_ptr<b2World> world(new b2World(b2Vec2(0.f, 20.f)));
  world->SetAllowSleeping(true);
  auto add = [&](float x, float y, float hw, float hh, float density) {
    b2BodyDef bd;
    bd.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
    bd.position.Set(x, y);
    bd.angularDamping = 1.f;
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = density;
    fd.friction = FRICTION;
    fd.restitution = RESTITUTION;
    world->CreateBody(&bd)->CreateFixture(&fd);
  };
  add(0.f, GROUND_Y, GROUND_HALF_WIDTH, GROUND_HALF_HEIGHT, 0.f);
  eachBox(boxes, [&](float x, float y) { add(x, y, 0.5f, 0.5f, DENSITY); });
  return world;
}

const char* const SCRIPT = "objects.world = {}\n"
                           "objects.joints = {}\n"
                           "scoreTable = { blocks = { score = 0 } }\n"
                           "blockTable = { damageFactors = {} }\n"
                           "function birdCollision() end\n"
                           "function blockCollision() end\n"
                           "steps = 0\n"
                           "function removeBlocks() steps = steps + 1 end\n";

struct GameWorld {
  lua::LuaState state;
  lua::LuaTable host{&state};
  lua::LuaTable objects{&state};
  ScriptCallbacks callbacks;
  LuaPhysicsScripts scripts{host, objects, callbacks};
  PhysicsWorld world{&scripts, nullptr};

  explicit GameWorld(int boxes) {
    host.setTable("objects", &objects);
    io::ByteArrayInputStream in(SCRIPT, static_cast<int>(std::string(SCRIPT).size()));
    host.compile(in);
    lua::LuaTable tables = objects.getTable("world");
    auto publish = [&](RenderObjectData& o) {
      lua::LuaTable t(&state);
      t.setString("name", o.name);
      t.setString("material", "wood");
      tables.setTable(o.name, &t);
      o.table = t;
    };
    publish(world.createBox(ObjectDef{"ground", "", 0.f, GROUND_Y, 0.f, FRICTION, RESTITUTION,
                                      true, false, 1.f},
                            2 * GROUND_HALF_WIDTH, 2 * GROUND_HALF_HEIGHT));
    int n = 0;
    eachBox(boxes, [&](float x, float y) {
      std::string name = "box" + std::to_string(n++);
      publish(world.createBox(
          ObjectDef{name.c_str(), "", x, y, DENSITY, FRICTION, RESTITUTION, true, false, 1.f}, 1.f,
          1.f));
    });
  }
};

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "bare" && mode != "game" && mode != "clamped") {
    std::fprintf(stderr, "usage: %s bare|game|clamped [boxes] [frames] [seconds]\n", argv[0]);
    return 2;
  }
  const int boxes = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 60;
  const double budget = argc > 4 ? std::atof(argv[4]) : 300.0;

  std::unique_ptr<b2World> bare;
  std::unique_ptr<GameWorld> game;
  const double made = cpuSeconds();
  if (mode == "bare")
    bare = bareWorld(boxes);
  else
    game.reset(new GameWorld(boxes));
  b2World& world = bare ? *bare : game->world.world();
  const double start = cpuSeconds();
  std::printf("%s: %d boxes made in %.2f s\n", mode.c_str(), boxes, start - made);
  std::printf("frame steps frame_s total_s awake\n");
  float dt = PhysicsWorld::STEP;
  for (int frame = 1; frame <= frames && cpuSeconds() - start < budget; ++frame) {
    const double t0 = cpuSeconds();
    int steps = 1;
    if (bare) {
      bare->Step(PhysicsWorld::STEP, PhysicsWorld::VELOCITY_ITERATIONS,
                 PhysicsWorld::POSITION_ITERATIONS);
    } else {
      const float before = game->host.getNumber("steps");
      game->world.advance(dt);
      steps = static_cast<int>(game->host.getNumber("steps") - before);
    }
    const double t1 = cpuSeconds();
    if (mode == "clamped")
      dt = std::max(PhysicsWorld::STEP, std::min(static_cast<float>(t1 - t0), 0.1f));
    std::printf("%d %d %.3f %.2f %d\n", frame, steps, t1 - t0, t1 - start, awakeBodies(world));
    std::fflush(stdout);
  }
  return 0;
}
