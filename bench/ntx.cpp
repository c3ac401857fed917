#include "gr/SurfaceFormat.h"
#include "img/HuffmanDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

std::uint32_t nextRandom(std::uint32_t& x) { return x = x * 1664525u + 1013904223u; }

// The Huffman block of the 16-bit words, made by the test suite's Python
// encoder; empty when python3 cannot run it.
Bytes encode(const std::vector<std::uint16_t>& words) {
  std::string here = __FILE__;
  std::string script = here.substr(0, here.rfind("/bench/")) + "/tests/img/ntx_encode.py";
  char folder[] = "/tmp/trebuchet-bench-XXXXXX";
  if (!mkdtemp(folder))
    return {};
  std::string in = std::string(folder) + "/in", out = std::string(folder) + "/out";
  Bytes block;
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    for (std::uint16_t w : words) {
      std::fputc(w & 0xFF, f);
      std::fputc(w >> 8, f);
    }
    std::fclose(f);
    std::string cmd = "python3 '" + script + "' block '" + in + "' '" + out + "' </dev/null";
    if (std::system(cmd.c_str()) == 0)
      if (FILE* g = std::fopen(out.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(g)) != EOF)
          block.push_back(static_cast<unsigned char>(c));
        std::fclose(g);
      }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(folder);
  return block;
}

// A 512 x 512 R5G6B5 picture: smooth ramps with a little noise, so that a few
// words are common and many are rare, as in real textures.
std::vector<std::uint16_t> pictureWords() {
  std::vector<std::uint16_t> words;
  std::uint32_t x = 1;
  for (int py = 0; py < 512; ++py)
    for (int px = 0; px < 512; ++px) {
      unsigned r = (px / 16 + (nextRandom(x) >> 31)) & 31;
      unsigned g = (py / 8) & 63;
      unsigned b = (px + py) / 32 & 31;
      words.push_back(std::uint16_t(r << 11 | g << 5 | b));
    }
  return words;
}

// 512 K words spread evenly over 4096 values: 12-bit codes throughout.
std::vector<std::uint16_t> uniformWords() {
  std::vector<std::uint16_t> words;
  std::uint32_t x = 7;
  for (int i = 0; i < 512 * 1024; ++i)
    words.push_back(std::uint16_t(nextRandom(x) >> 20));
  return words;
}

// Decodes one block again and again; reports megabytes of decoded body per
// second ("MB/s" of output) and the block's compressed share.
void huffmanDecode(benchmark::State& state, std::vector<std::uint16_t> (*make)()) {
  std::vector<std::uint16_t> words = make();
  Bytes block = encode(words);
  if (block.empty()) {
    state.SkipWithError("python3 could not run tests/img/ntx_encode.py");
    return;
  }
  img::HuffmanDecoder decoder;
  Bytes out(2 * words.size());
  for (auto _ : state) {
    int n = decoder.decode(block.data(), int(block.size()), out.data(), int(words.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["ratio"] = double(block.size()) / double(out.size());
}

BENCHMARK_CAPTURE(huffmanDecode, picture_R5G6B5_512x512, pictureWords)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(huffmanDecode, uniform_4096_symbols, uniformWords)->Unit(benchmark::kMillisecond);

// Decodes a 256 x 256 block-compressed image into A8R8G8B8; megapixels per second.
void decodeBlocks(benchmark::State& state, gr::SurfaceFormat::Type type) {
  const int size = 256;
  gr::SurfaceFormat format(type);
  Bytes blocks(size_t(gr::SurfaceFormat::getMemorySize(format, size, size)));
  std::uint32_t x = 3;
  for (unsigned char& b : blocks)
    b = static_cast<unsigned char>(nextRandom(x) >> 24);
  Bytes argb(size_t(4 * size * size));
  for (auto _ : state) {
    gr::SurfaceFormat::copyRect(argb.data(), format, gr::SurfaceFormat::A8R8G8B8, 4 * size,
                                blocks.data(), std::ptrdiff_t(format.getPitch(size)),
                                gr::SurfaceFormat(), nullptr, size, size);
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel"] = benchmark::Counter(double(state.iterations()) * size * size / 1e6,
                                                benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(decodeBlocks, DXT1, gr::SurfaceFormat::DXT1);
BENCHMARK_CAPTURE(decodeBlocks, DXT5, gr::SurfaceFormat::DXT5);
BENCHMARK_CAPTURE(decodeBlocks, ETC1, gr::SurfaceFormat::ETC1_RGB_4BPP);

} // namespace
