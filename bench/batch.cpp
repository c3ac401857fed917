// The 2-D batch: sprite-sized quads from one image per frame, the same with
// two images alternating, and a sprite count that ramps up and down. Each runs
// on a null OpenGL (every call counted, none made: the batch's own cost) and,
// with a display, on the real driver.
#include "gr/Image.h"
#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Counts every OpenGL call; forwards it to the table it replaced, or to
// nothing on the null driver.
struct CallCounter {
  static inline long long calls = 0;
  static inline bool forward = false;
  static inline gr::gl1::GL real;

  template <auto M, class F> struct Hook;
  template <auto M, class R, class... A> struct Hook<M, R(GLAPIENTRY*)(A...)> {
    static R GLAPIENTRY call(A... a) {
      ++calls;
      if (forward)
        return (real.*M)(a...);
      return R();
    }
  };
  template <auto M>
  using HookOf = Hook<M, std::remove_reference_t<decltype(std::declval<gr::gl1::GL&>().*M)>>;

  static int init() {
    if (!forward)
      return 0;
    int result = real.init();
    if (result == 0) {
      real = gr::gl1::gl;
      install(true);
    }
    return result;
  }
  static void install(bool forwarding) {
    forward = forwarding;
    gr::gl1::GL& gl = gr::gl1::gl;
#define TREB_GL_HOOK(result, fn, params, args) gl.fn = &HookOf<&gr::gl1::GL::fn>::call;
    TREB_GL_FUNCTIONS(TREB_GL_HOOK)
#undef TREB_GL_HOOK
    gl.init = &init;
  }
};

// The context of the driver in use, made on first use; switching drivers
// lets go of the other one first (they share the dispatch table, the state
// cache and, for the null driver, the window system).
struct Setup {
  std::unique_ptr<platform::FakeWindowSystem> desktop;
  std::unique_ptr<platform::Window> window;
  lang::Ptr<gr::GL1_Context> context;
  lang::Ptr<gr::Image> images[2];

  ~Setup() {
    for (lang::Ptr<gr::Image>& image : images)
      image.reset();
    context.reset();
    window.reset();
    desktop.reset();
  }
};

Setup* setup(bool real) {
  static const gr::gl1::GL original = gr::gl1::gl;
  // Kept past the end of main: the window system may be gone by then.
  static Setup* made = nullptr;
  static bool madeReal = false;
  if (made && madeReal == real)
    return made;
  delete made;
  gr::gl1::gl = original;
  made = new Setup;
  madeReal = real;
  Setup* s = made;
  platform::WindowParams params;
  params.title = "batch benchmark";
  params.width = 800;
  params.height = 600;
  if (real) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return s;
    CallCounter::real = original;
    CallCounter::install(true);
    s->window.reset(platform::windowSystem().createWindow(params));
  } else {
    s->desktop.reset(new platform::FakeWindowSystem);
    CallCounter::install(false);
    s->window.reset(s->desktop->createWindow(params));
  }
  if (s->window)
    s->context = gr::GL1_createContext(*s->window, 0);
  if (s->context) {
    std::vector<uint32_t> pixels(64 * 64, 0x80FF8040);
    for (lang::Ptr<gr::Image>& image : s->images) {
      image = s->context->createImage(64, 64, 0, gr::SurfaceFormat::A8R8G8B8, 0);
      image->uploadRect(0, 0, pixels.data(), 64 * 4, 0, 64, 64, image->getFormat(), nullptr,
                        gr::SurfaceFormat());
    }
  }
  return s;
}

// count 16 x 16 sprites cut from the images, spread over the screen; every
// second one from the other image when alternating.
void drawFrame(Setup& s, int count, bool alternate) {
  uint32_t seed = 1;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    float x = float(seed >> 8 & 1023) * (784.f / 1024.f);
    float y = float(seed >> 18 & 1023) * (584.f / 1024.f);
    gr::Image* image = s.images[alternate ? i & 1 : 0];
    image->drawRegion(nullptr, x, y, int(seed & 3) * 16, 0, 16, 16, 16, 16);
  }
  // The fake desktop keeps a record of every present: the null driver only flushes.
  if (s.desktop)
    s.context->flushBatch();
  else
    s.context->present();
}

void sprites(benchmark::State& state, bool real, bool alternate) {
  Setup* s = setup(real);
  if (!s->context) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const int count = 10000;
  drawFrame(*s, count, alternate); // warm-up: the batch and its primitive reach full size
  CallCounter::calls = 0;
  for (auto _ : state)
    drawFrame(*s, count, alternate);
  if (real)
    gr::gl1::gl.Finish();
  state.counters["vertices/s"] =
      benchmark::Counter(6.0 * count * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["GL calls/frame"] = double(CallCounter::calls) / double(state.iterations());
}

// The sprite count goes from 10 up to 10,000 and back every 40 frames; after
// one warm-up cycle the heap in use must not grow from cycle to cycle.
void rampingSprites(benchmark::State& state, bool real) {
  Setup* s = setup(real);
  if (!s->context) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  auto cycle = [s] {
    for (int f = 0; f < 40; ++f) {
      int step = f < 20 ? f : 39 - f;
      drawFrame(*s, 10 + step * 526, false);
    }
  };
  cycle();
  long long growth = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    cycle();
    size_t after = mallinfo2().uordblks;
    growth += (long long)(after) - (long long)(before);
  }
  state.counters["heap growth bytes/cycle"] = double(growth) / double(state.iterations());
  state.counters["frames/s"] =
      benchmark::Counter(40.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(sprites, oneImageNullDriver, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sprites, twoImagesNullDriver, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rampingSprites, nullDriver, false)->Unit(benchmark::kMillisecond);
// The driver draws on other threads: rates count wall-clock time.
BENCHMARK_CAPTURE(sprites, oneImage, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(sprites, twoImages, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(rampingSprites, realDriver, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
