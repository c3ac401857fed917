// Reference counting: addReference/release pairs on a plain integer count
// against an atomic one (relaxed increment, acquire-release decrement), and
// lang::Object as it is built, beside copies of lang::Ptr in an array.
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

struct PlainCount {
  int count = 1;
  void addReference() { ++count; }
  bool release() { return --count == 0; }
};

struct AtomicCount {
  std::atomic<int> count{1};
  void addReference() { count.fetch_add(1, std::memory_order_relaxed); }
  bool release() { return count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
};

template <class Count>
void pairs(benchmark::State& state) {
  Count c;
  for (auto _ : state) {
    c.addReference();
    benchmark::DoNotOptimize(c.release());
    benchmark::ClobberMemory();
  }
}

void objectPairs(benchmark::State& state) {
  lang::Ptr<lang::Object> held(new lang::Object());
  lang::Object* o = held.get();
  for (auto _ : state) {
    o->addReference();
    o->release();
    benchmark::ClobberMemory();
  }
}

// Copying 1000 pointers to one object, as filling an array of voices does.
void ptrCopies(benchmark::State& state) {
  lang::Ptr<lang::Object> held(new lang::Object());
  lang::Array<lang::Ptr<lang::Object>> copies(1000, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < copies.size(); ++i)
      copies[i] = held;
    for (int i = 0; i < copies.size(); ++i)
      copies[i].reset();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * copies.size());
}

} // namespace

BENCHMARK_TEMPLATE(pairs, PlainCount);
BENCHMARK_TEMPLATE(pairs, AtomicCount);
BENCHMARK(objectPairs);
BENCHMARK(ptrCopies);
