/*
 * Measures the speed of SurfaceFormat::copyPixels for pairs of pixel formats. Each registration at
 * the end passes copyRow a target, a source and a palette format, and Arg gives the pixels per
 * row. copyRow sizes its buffers from the formats, fills source and palette with repeatable noise,
 * then converts the same row over and over.
 */
#include "gr/SurfaceFormat.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using gr::SurfaceFormat;

namespace {

// Converts one row of range(0) pixels; reports megapixels per second.
void copyRow(benchmark::State& state, SurfaceFormat::Type dst, SurfaceFormat::Type src,
             SurfaceFormat::Type palette) {
  int count = int(state.range(0));
  std::vector<unsigned char> source(size_t(SurfaceFormat::getMemorySize(src, count, 1)) + 16);
  std::vector<unsigned char> target(size_t(SurfaceFormat::getMemorySize(dst, count, 1)) + 16);
  // Room for 256 palette entries of up to 16 bytes.
  std::vector<unsigned char> entries(256 * 16);
  std::uint32_t x = 0x9E3779B9u;
  // Takes the top byte of x, since the low bits of such a generator repeat after short cycles. The
  // fixed seed gives every run the same data.
  for (auto* v : {&source, &entries})
    for (unsigned char& b : *v)
      b = static_cast<unsigned char>((x = x * 1664525u + 1013904223u) >> 24);
  for (auto _ : state) {
    SurfaceFormat::copyPixels(target.data(), source.data(), dst, src, palette, entries.data(), count);
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel"] =
      benchmark::Counter(double(state.iterations()) * count / 1e6, benchmark::Counter::kIsRate);
}

using F = SurfaceFormat;

// UNKNOWN stands for no palette, as the source is not indexed.
BENCHMARK_CAPTURE(copyRow, R8G8B8_to_A8R8G8B8, F::A8R8G8B8, F::R8G8B8, F::UNKNOWN)->Arg(1024);
BENCHMARK_CAPTURE(copyRow, A8R8G8B8_to_A8B8G8R8, F::A8B8G8R8, F::A8R8G8B8, F::UNKNOWN)->Arg(1024);
BENCHMARK_CAPTURE(copyRow, A8R8G8B8_to_R5G6B5, F::R5G6B5, F::A8R8G8B8, F::UNKNOWN)->Arg(1024);
BENCHMARK_CAPTURE(copyRow, A8R8G8B8_to_A4R4G4B4, F::A4R4G4B4, F::A8R8G8B8, F::UNKNOWN)->Arg(1024);
// Source bytes index the palette, whose entries are read as A8R8G8B8.
BENCHMARK_CAPTURE(copyRow, P8_to_A8R8G8B8, F::A8R8G8B8, F::P8, F::A8R8G8B8)->Arg(1024);
// What the image readers do with every row once formats are substituted.
BENCHMARK_CAPTURE(copyRow, R8G8B8_to_B8G8R8, F::B8G8R8, F::R8G8B8, F::UNKNOWN)->Arg(1024);
BENCHMARK_CAPTURE(copyRow, P8_to_A8B8G8R8, F::A8B8G8R8, F::P8, F::X8B8G8R8)->Arg(1024);
BENCHMARK_CAPTURE(copyRow, L8_to_A8B8G8R8, F::A8B8G8R8, F::L8, F::UNKNOWN)->Arg(1024);
// The 2-D drawing converts one colour at a time.
BENCHMARK_CAPTURE(copyRow, A8R8G8B8_to_A32B32G32R32F, F::A32B32G32R32F, F::A8R8G8B8, F::UNKNOWN)
    ->Arg(1)
    ->Arg(1024);
BENCHMARK_CAPTURE(copyRow, A8R8G8B8_same_format, F::A8R8G8B8, F::A8R8G8B8, F::UNKNOWN)->Arg(1024);

} // namespace
