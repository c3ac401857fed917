/*
 * Times the OpenGL 1 layer on a real window: a frame that only clears and presents, and a run of
 * cached state calls. Both benchmarks share one context, made by whichever runs first, and skip
 * themselves when there is none.
 */
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "lang/Ptr.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A context on a real 800 x 600 window, made once; null without a display.
gr::GL1_Context* context() {
  struct Holder {
    std::unique_ptr<platform::Window> window;
    lang::Ptr<gr::GL1_Context> context;
  };
  // The holder is never deleted, so neither the context nor its window is destroyed during static
  // destruction. A start without a display is remembered too: later calls return the same null
  // context.
  static Holder* holder = [] {
    Holder* h = new Holder;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      return h;
    platform::WindowParams params;
    params.title = "context benchmark";
    params.width = 800;
    params.height = 600;
    h->window.reset(platform::windowSystem().createWindow(params));
    if (h->window)
      h->context = gr::GL1_createContext(*h->window, 0);
    return h;
  }();
  return holder->context;
}

// One frame with nothing in it: clear all three buffers, then present.
void emptyFrame(benchmark::State& state) {
  gr::GL1_Context* c = context();
  if (!c) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    c->clear(0xFF336699, true, true, true);
    c->present();
  }
  // Waits, outside the timed loop, until the driver has completed the commands still pending.
  gr::gl1::gl.Finish();
}
BENCHMARK(emptyFrame)->Unit(benchmark::kMicrosecond);

// The state that a shader's begin states, when all of it is in force already.
void redundantShaderState(benchmark::State& state) {
  if (!context()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  math::float4x4 identity;
  identity.setIdentity();
  // After the first pass the calls repeat values already set, except the active texture unit,
  // which goes 0, 1 and back to 0 with each new pass.
  for (auto _ : state) {
    gr::disableCached(GL_COLOR_MATERIAL);
    gr::setActiveTextureCached(0);
    gr::bindTextureCached(0);
    gr::disableCached(GL_TEXTURE_2D);
    gr::setActiveTextureCached(1);
    gr::bindTextureCached(0);
    gr::disableCached(GL_TEXTURE_2D);
    gr::enableCached(GL_NORMALIZE);
    gr::disableCached(GL_DITHER);
    gr::setLineWidthCached(1.f);
    gr::disableCached(GL_CULL_FACE);
    gr::enableCached(GL_BLEND);
    gr::setBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gr::disableCached(GL_DEPTH_TEST);
    gr::setDepthMaskCached(false);
    gr::disableCached(GL_LIGHTING);
    gr::selectMatrixCached(GL_MODELVIEW);
    gr::loadMatrixCached(identity);
  }
}
BENCHMARK(redundantShaderState);

} // namespace
