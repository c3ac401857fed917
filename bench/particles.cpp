// One particle system at its full particle count: the update, the draw
// (quads built, uploaded and drawn) and both in a presented frame.
#include "gr/RenderState.h"
#include "gr/Shader.h"
#include "gr/gl1/GL1_Context.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ParticleSystemDescription.h"
#include "lang/Ptr.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// What the benchmarks share. context stays null if there is no display or no window, and manager
// is then null too, so ready() has to pass before either is used.
struct Scene {
  std::unique_ptr<platform::Window> window;
  lang::Ptr<gr::GL1_Context> context;
  lang::Ptr<hgr::DefaultResourceManager> manager;
  std::string folder;
};

// A context on a real 800 x 600 window, made once; null context without a display.
Scene& scene() {
  // The static's initialiser runs on the first call only. The scene is not deleted, so window and
  // context last until the process ends.
  static Scene* s = [] {
    Scene* h = new Scene;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return h;
    platform::WindowParams params;
    params.title = "particle benchmark";
    params.width = 800;
    params.height = 600;
    h->window.reset(platform::windowSystem().createWindow(params));
    if (!h->window)
      return h;
    h->context = gr::GL1_createContext(*h->window, 0);
    h->manager = new hgr::DefaultResourceManager(h->context);
    // mkdtemp writes the final name into its argument, so this has to be a writable array.
    char pattern[] = "/tmp/trebuchet-bench-XXXXXX";
    h->folder = mkdtemp(pattern);
    std::string tga(18, '\0');
    // The 18-byte TGA header: uncompressed true colour, 8 x 8 pixels of 32 bits. The 64 pixels
    // appended below have to match that size.
    tga[2] = 2, tga[12] = 8, tga[14] = 8, tga[16] = 32, tga[17] = 0x28;
    for (int i = 0; i < 64; ++i)
      tga += std::string("\xff\xff\xff\x80", 4);
    std::ofstream(h->folder + "/dot.tga", std::ios::binary) << tga;
    return h;
  }();
  return *s;
}

// A system of emissions x particles that fills up at once and then keeps
// every particle alive, moving under gravity and wind and turning.
lang::Ptr<hgr::ParticleSystem> fullSystem(int emissions, int particles) {
  Scene& s = scene();
  // The name holds emissions but not particles. Both argument sets below use 1024 particles, so
  // each file name stands for one content; another particle count with the same emissions would
  // overwrite the file.
  const std::string name = s.folder + "/full" + std::to_string(emissions) + ".txt";
  // The rates are far above the limits and the lifetimes of 1e6 far beyond the simulated time,
  // which keeps the particle count steady while measuring.
  std::ofstream(name) << "systemmaxemissions = " << emissions
                      << "\nsystemrate = constant 100000\nsystemstoptime = constant 1e6"
                      << "\nsystemlifetime = constant 1e6\nemissionmaxparticles = " << particles
                      << "\nemissionrate = constant 1e7\nemissionstoptime = constant 1e6"
                      << "\nemissionlifetime = constant 1e6\nemissionposition = box_2d -3 -2 3 2"
                      << "\nparticlelifetime = constant 1e6"
                      << "\nparticlestartvelocity = circle_2d 0 0 0.5 1"
                      << "\nparticlestartposition = point 0 0 0"
                      << "\nparticlestartsize = range 0.02 0.05\nparticleendsize = constant 0.1"
                      << "\nparticlestartalpha = constant 1\nparticleendalpha = constant 0.5"
                      << "\nparticlestartcolor = point 1 0.8 0.2\nparticleendcolor = point 1 1 1"
                      << "\nparticlespriteelasticity = constant 0"
                      << "\nparticlespriterotation = range 0 6\nparticlespritestartrotationspeed = "
                         "constant 1\nparticlespriteendrotationspeed = constant 2"
                      << "\ngravity = 0.001\nwind = 0.001 0 0\ntextureframerate = 10"
                      << "\ntextureframes = 4\ntextureanimation = LOOP\ntextureview = CAMERAUP"
                      << "\nemissionlimitkill = NONE\nsystemlimitkill = NONE"
                      << "\nparticleupdatealways = true\ntexturename = dot.tga"
                      << "\nshadername = sprite-alpha\n";
  lang::Ptr<hgr::ParticleSystem> ps = s.manager->getParticleSystem(name.c_str(), "", "");
  // Stops as soon as the system is full. The limit of four steps ends the loop even if it never
  // fills; count() then reports the number really reached.
  for (int i = 0; i < 4 && ps->particleCount() < emissions * particles; ++i)
    ps->update(0.02f);
  return ps;
}

// Scales the emission box of 3 by 2 units either side of the centre to 0.75 by 0.67. The factors
// 1/4 and 1/3 stand in the ratio 600 : 800, so sprites keep their shape in the window.
hgr::Camera camera() {
  hgr::Camera c;
  c.viewTransform(2, 3) = -5.f;
  c.projection(0, 0) = 0.25f;
  c.projection(1, 1) = 1.f / 3.f;
  c.projection(2, 2) = 0.1f;
  return c;
}

// SkipWithError does not leave the benchmark function, so the caller has to return on false,
// before fullSystem() uses the manager.
bool ready(benchmark::State& state) {
  if (!scene().context) {
    state.SkipWithError("no display: run under xvfb-run");
    return false;
  }
  return true;
}

// To be called after the timing loop, when iterations() is final. Multiplying by the current count
// is right only because the count stays constant: 8 x 1024 gives 8192 items per iteration.
void count(benchmark::State& state, const hgr::ParticleSystem& ps) {
  state.counters["particles"] = ps.particleCount();
  state.SetItemsProcessed(state.iterations() * ps.particleCount());
}

// args: emissions, particles per emission.
void particleUpdate(benchmark::State& state) {
  if (!ready(state))
    return;
  lang::Ptr<hgr::ParticleSystem> ps = fullSystem(int(state.range(0)), int(state.range(1)));
  for (auto _ : state)
    ps->update(1.f / 60.f);
  count(state, *ps);
}
BENCHMARK(particleUpdate)->Args({8, 1024})->Args({64, 1024})->Unit(benchmark::kMicrosecond);

// A full system of state's size and what drawing it takes.
struct Drawing {
  // Reads both arguments of state, so a benchmark using it has to be registered with Args pairs.
  explicit Drawing(benchmark::State& state)
      : ps(fullSystem(int(state.range(0)), int(state.range(1)))), cam(camera()),
        pass(ps->description()->shader->getPass()) {}
  void draw() { ps->render(scene().context, &cam, pass); }

  // Has to stay declared before pass: members are initialised in declaration order, and pass is
  // read from the description of ps.
  lang::Ptr<hgr::ParticleSystem> ps;
  const hgr::Camera cam;
  const int pass;
};

// Draws the same unchanged particles each time, as nothing updates them in the loop.
void particleDraw(benchmark::State& state) {
  if (!ready(state))
    return;
  Drawing d(state);
  for (auto _ : state) {
    d.draw();
    // Waits until the drawing is complete; otherwise the loop could time little more than the
    // queueing of commands.
    gr::gl1::gl.Finish();
  }
  count(state, *d.ps);
}
BENCHMARK(particleDraw)->Args({8, 1024})->Args({64, 1024})->Unit(benchmark::kMicrosecond);

// A whole frame: clear, update, draw, present.
void particleFrame(benchmark::State& state) {
  if (!ready(state))
    return;
  gr::GL1_Context& c = *scene().context;
  Drawing d(state);
  gr::RenderState& rs = c.getRenderState();
  // Covers the whole window, so it has to follow the 800 x 600 set in scene().
  rs.clipRect[0] = rs.clipRect[1] = 0;
  rs.clipRect[2] = 800;
  rs.clipRect[3] = 600;
  for (auto _ : state) {
    c.clear(0xFF000000, true, true, true);
    d.ps->update(1.f / 60.f);
    d.draw();
    c.present();
  }
  // Waits for work still queued by the last frames, outside the timing, so that it does not run on
  // into the next benchmark.
  gr::gl1::gl.Finish();
  count(state, *d.ps);
}
BENCHMARK(particleFrame)->Args({8, 1024})->Args({64, 1024})->Unit(benchmark::kMicrosecond);

} // namespace
