/*
 * Times lang::Format in its separate costs: writing a two-argument message into a stack buffer and
 * into a lang::String reused between iterations, writing a one-argument message with a {0,x}
 * field, and building the Format with its arguments.
 */
#include "lang/Format.h"

#include <benchmark/benchmark.h>

using lang::Format;

namespace {

Format readFailure() {
  return Format("Failed to read {1} bytes from {0}", "data/levels/level_03_07.lua", 4096);
}

void BM_FormatIntoBuffer(benchmark::State& state) {
  Format f = readFailure();
  char buffer[256];
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.format(buffer, sizeof buffer));
    // Makes the bytes written to buffer count as used, so that the compiler cannot drop the
    // stores.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatIntoBuffer);

void BM_FormatIntoString(benchmark::State& state) {
  Format f = readFailure();
  lang::String s;
  for (auto _ : state) {
    f.format(s);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_FormatIntoString);

void BM_FormatHex(benchmark::State& state) {
  Format f("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", 0x55);
  char buffer[128];
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.format(buffer, sizeof buffer));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatHex);

void BM_BuildFormat(benchmark::State& state) {
  for (auto _ : state) {
    Format f = readFailure();
    // Passing the address forces the whole object to be built although nothing formats it.
    benchmark::DoNotOptimize(&f);
  }
}
BENCHMARK(BM_BuildFormat);

} // namespace
