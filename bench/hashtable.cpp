// String-keyed insertion and lookup: lang::Hashtable against
// std::unordered_map<std::string, int> on the same keys, in the same order.
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// n distinct names like the game's object names ("object_1234"), shuffled
// by a fixed seed; seed 2 gives the lookup order.
std::vector<std::string> names(int n, unsigned seed) {
  std::vector<std::string> v;
  v.reserve(n);
  for (int i = 0; i < n; ++i)
    v.push_back("object_" + std::to_string(i));
  // With a fixed seed, every call for the same n and seed gives the same order, so both tables are
  // fed identical sequences.
  std::mt19937 rng(seed);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// Converts the result of names, so element i is the same text as in the std::string benchmarks.
// The callers do this before their timed loops.
lang::Array<lang::String> engineNames(int n, unsigned seed) {
  lang::Array<lang::String> keys;
  for (const std::string& s : names(n, seed))
    keys.add(lang::String(s.c_str()));
  return keys;
}

void hashtableInsert(benchmark::State& state) {
  const int n = int(state.range(0));
  const lang::Array<lang::String> keys = engineNames(n, 1);
  for (auto _ : state) {
    // A new table in each iteration: growth from empty and the destruction at the end of the body
    // are part of the time.
    lang::Hashtable<lang::String, int> t;
    for (int i = 0; i < n; ++i)
      t.put(keys[i], i);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void unorderedMapInsert(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<std::string> keys = names(n, 1);
  for (auto _ : state) {
    std::unordered_map<std::string, int> m;
    for (int i = 0; i < n; ++i)
      m.insert_or_assign(keys[i], i);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void hashtableLookup(benchmark::State& state) {
  const int n = int(state.range(0));
  const lang::Array<lang::String> keys = engineNames(n, 1);
  // The probes are the same names as the keys in another order, so every lookup hits but does not
  // follow the order of insertion.
  const lang::Array<lang::String> probes = engineNames(n, 2);
  lang::Hashtable<lang::String, int> t;
  for (int i = 0; i < n; ++i)
    t.put(keys[i], i);
  for (auto _ : state) {
    // The values 0 to 99999 add up to 4999950000, more than a 32-bit int holds.
    long long sum = 0;
    for (int i = 0; i < n; ++i)
      sum += t.get(probes[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void unorderedMapLookup(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<std::string> keys = names(n, 1);
  const std::vector<std::string> probes = names(n, 2);
  std::unordered_map<std::string, int> m;
  for (int i = 0; i < n; ++i)
    m.insert_or_assign(keys[i], i);
  for (auto _ : state) {
    long long sum = 0;
    // The iterator is dereferenced without a test against end(), which holds only because each
    // probe was inserted above.
    for (int i = 0; i < n; ++i)
      sum += m.find(probes[i])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(hashtableInsert)->Arg(1000)->Arg(100000);
BENCHMARK(unorderedMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(hashtableLookup)->Arg(1000)->Arg(100000);
BENCHMARK(unorderedMapLookup)->Arg(1000)->Arg(100000);
