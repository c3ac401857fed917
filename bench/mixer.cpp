// The 16-bit mix filling one 50 ms output buffer (44100 Hz, 16 bits,
// stereo: 8820 bytes) from 1, 8 and 30 looping stereo voices, reported as
// nanoseconds per output sample per voice, beside a plain memcpy of the
// same buffer.
#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "lang/Ptr.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const int kBufferBytes = 8820;
// Samples of both channels: 8820 / 2 = 4410, that is 2205 stereo frames.
const int kSamples = kBufferBytes / 2;
const audio::AudioFormat kFormat(2, 16, 44100);

void mix16(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  // One second of 16-bit stereo, 176400 bytes, as long as 20 output buffers.
  std::vector<char> data(44100 * 4);
  // i * 31 alone would repeat every 256 bytes; i >> 7 shifts the pattern by one every 128 bytes.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 31 + (i >> 7));
  lang::Ptr<audio::AudioClip> clip =
      new audio::AudioClip(nullptr, data.data(), static_cast<int>(data.size()), kFormat);
  audio::AudioMixer mixer;
  mixer.start();
  // The modulo deals voices out to the tracks in turn and keeps the track index below TRACKS when
  // there are more voices than tracks.
  for (int v = 0; v < voices; ++v)
    mixer.play(clip, 0.7f, true, v % audio::AudioMixer::TRACKS);
  std::vector<char> out(kBufferBytes);
  for (auto _ : state) {
    mixer.mix16(kFormat, out.data(), kBufferBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // The inverted rate is elapsed time divided by this total. With 8 voices an iteration adds 4410
  // * 8 = 35280.
  state.counters["ns/sample/voice"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSamples * voices,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void copyBuffer(benchmark::State& state) {
  std::vector<char> in(kBufferBytes, 3), out(kBufferBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBufferBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSamples,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(mix16)->Arg(1)->Arg(8)->Arg(30);
BENCHMARK(copyBuffer);
