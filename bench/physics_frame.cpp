// One game frame of physics: a 300-box pyramid hit by a projectile
// (tests/app/PyramidWorld.h), stepped at 1/30 s for 300 frames through the
// world's frame update (steps, collision rules calling Lua birdCollision /
// blockCollision, removeBlocks, the state written back to the objects' Lua
// tables), beside bare b2World::Step calls on the same world without a
// listener or filter; once as it is and once with 48 distance joints.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "../tests/app/PyramidWorld.h"

namespace {

const int FRAMES = 300;

struct FrameTimes {
  double total = 0, worst = 0, cpu = 0;
  void add(double seconds, double cpuSeconds) {
    total += seconds;
    worst = std::max(worst, seconds);
    cpu += cpuSeconds;
  }
};

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs f into times; returns the wall-clock seconds.
template <class F>
double timed(FrameTimes& times, F f) {
  auto start = std::chrono::steady_clock::now();
  double cpuStart = threadSeconds();
  f();
  double cpu = threadSeconds() - cpuStart;
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.add(seconds, cpu);
  return seconds;
}

// Both worlds frame by frame, alternating, so that a busy machine slows both
// alike; the iteration time is the game's wall-clock time.
void runFrames(benchmark::State& state, bool joints) {
  FrameTimes game, bare;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<pyramid::GameWorld> g(new pyramid::GameWorld(joints));
    std::unique_ptr<b2World> b = pyramid::bareWorld(joints);
    state.ResumeTiming();
    double seconds = 0;
    for (int i = 0; i < FRAMES; ++i) {
      seconds += timed(game, [&] { g->world.advance(PhysicsWorld::STEP); });
      timed(bare, [&] { b->Step(PhysicsWorld::STEP, 10, 10); });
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
  // The same in the thread's CPU time, which a loaded machine's waits leave out.
  state.counters["cpu_ratio"] = game.cpu / bare.cpu;
}

void BM_GameFrameBesideBareStep(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_GameFrameBesideBareStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with the 48 distance joints, their anchors written back too.
void BM_GameFrameWithJointsBesideBareStep(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_GameFrameWithJointsBesideBareStep)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
