// Sprite drawing through the scripts' "res" table against the same draws
// made from C++: 1,000 calls per frame each, so the difference is the cost
// of the Lua call and its argument checks. The context records the draws
// (cleared every frame) and draws nothing.
#include <benchmark/benchmark.h>

#include "../tests/support/RecordingContext.h"
#include "FixtureFiles.h"

#include "game/LuaResources.h"
#include "game/Sprite.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <string>

namespace {

const int CALLS_PER_FRAME = 1000;

struct Frame {
  Frame() : res(&state, &context) {
    res.resources().setPath(files.folder().c_str());
    res.resources().createSpriteSheet("sheet.dat", false);
    std::string code = "function frame() for i = 1, " + std::to_string(CALLS_PER_FRAME) +
                       " do res.drawSprite('sheet', 'button', i, 10) end end";
    io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
    lua::LuaTable globals = state.globals();
    globals.compile(in);
  }

  // The sheet file and its image.
  FixtureFiles files{"game/fixtures/resources.json", "sheet.dat sheet.png"};
  gametest::RecordingContext context;
  lua::LuaState state;
  game::LuaResources res;
};

void setPerCall(benchmark::State& st) {
  st.SetItemsProcessed(st.iterations() * CALLS_PER_FRAME);
  st.counters["per_call"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * CALLS_PER_FRAME,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LuaResDrawSprite(benchmark::State& st) {
  Frame f;
  lua::LuaTable globals = f.state.globals();
  for (auto _ : st) {
    globals.call("frame");
    f.context.draws.clear();
  }
  setPerCall(st);
}
BENCHMARK(BM_LuaResDrawSprite);

void BM_DirectDrawSprite(benchmark::State& st) {
  Frame f;
  game::Resources& resources = f.res.resources();
  const lang::String sheet = "sheet", sprite = "button";
  for (auto _ : st) {
    for (int i = 1; i <= CALLS_PER_FRAME; ++i)
      resources.drawSprite(sheet, sprite, static_cast<float>(i), 10.f, game::VPIVOT, game::HPIVOT);
    benchmark::DoNotOptimize(f.context.draws.data());
    f.context.draws.clear();
  }
  setPerCall(st);
}
BENCHMARK(BM_DirectDrawSprite);

} // namespace
