/*
 * Times the engine's string operations and its temporary buffer. Comparing and hashing build their
 * text before the timed loop, so its cost stays out, while the other cases construct a fresh
 * object in every iteration. Results pass through DoNotOptimize so that the compiler cannot drop
 * the work.
 */
#include "lang/Hash.h"
#include "lang/String.h"
#include "lang/TempBuffer.h"
#include "lang/UTFConverter.h"

#include <benchmark/benchmark.h>

#include <string>

using lang::String;

namespace {

// Cycles through a to z, so 28 gives the alphabet followed by "ab".
String textOf(int n) {
  String s;
  for (int i = 0; i < n; ++i)
    s.append(static_cast<char>('a' + i % 26));
  return s;
}

// Equal operands mean no differing byte can end the comparison early.
void compareEqual(benchmark::State& state) {
  String a = textOf(static_cast<int>(state.range(0)));
  String b(a);
  for (auto _ : state)
    benchmark::DoNotOptimize(a.compareTo(b));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(compareEqual)->Arg(8)->Arg(64)->Arg(1024);

void hash(benchmark::State& state) {
  String a = textOf(static_cast<int>(state.range(0)));
  lang::Hash<String> h;
  for (auto _ : state)
    benchmark::DoNotOptimize(h(a));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(hash)->Arg(8)->Arg(64)->Arg(1024);

void copyShort(benchmark::State& state) {
  String a("fifteen bytes!!");
  for (auto _ : state) {
    String b(a);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(copyShort);

void appendBytes(benchmark::State& state) {
  for (auto _ : state) {
    // Starting empty each time keeps any growth of the storage in the measurement.
    String s;
    for (int i = 0; i < 1000; ++i)
      s.append('x');
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(appendBytes);

void decodeUtf16(benchmark::State& state) {
  std::u16string text(1000, u'\u00E9');
  lang::UTFConverter utf16(lang::UTFConverter::UTF16LE);
  for (auto _ : state) {
    // The length counts bytes: 1000 two-byte units give 2000.
    String s(text.data(), static_cast<int>(text.size() * 2), utf16);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(decodeUtf16);

void tempBuffer(benchmark::State& state) {
  for (auto _ : state) {
    lang::TempBuffer t(200);
    benchmark::DoNotOptimize(t.data());
  }
}
BENCHMARK(tempBuffer);

} // namespace
