// Loading a bundle index of 100,000 records (the size of a large packed
// installation) from a file, and looking names up in it.
#include "io/FileBundle.h"
#include "lang/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const int kRecords = 100000;

// The index file, written once into a fresh temporary folder.
class IndexFile {
public:
  IndexFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trebuchet_bench_XXXXXX";
    if (mkdtemp(&pattern[0]))
      folder_ = pattern;
    path_ = folder_ + "/bundleIndex.idx";
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f)
      return;
    // Record 4257, for example, reads "data1.dat,levels/theme7/object_4257.png,425700,757": 4257 %
    // 4 is 1, 4257 % 50 is 7, and 100 + 4257 % 900 is 757.
    for (int i = 0; i < kRecords; ++i)
      std::fprintf(f, "data%d.dat,levels/theme%d/object_%d.png,%d,%d\r\n", i % 4, i % 50, i,
                   i * 100, 100 + i % 900);
    std::fclose(f);
  }
  ~IndexFile() {
    std::remove(path_.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(folder_.c_str());
  }
  const std::string& path() const { return path_; }

private:
  std::string folder_;
  std::string path_;
};

const IndexFile& indexFile() {
  // Written on the first call and deleted at program exit, so both benchmarks read the same file
  // and neither times its creation.
  static IndexFile file;
  return file;
}

void bundleLoad(benchmark::State& state) {
  const lang::String path = indexFile().path().c_str();
  for (auto _ : state) {
    // A new bundle for each pass, so no load finds records of the previous one; its destruction is
    // timed as well.
    io::FileBundle bundle;
    io::FileBundle::load("data", &bundle, path);
    benchmark::DoNotOptimize(bundle.files().size());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void bundleLookup(benchmark::State& state) {
  io::FileBundle bundle;
  io::FileBundle::load("data", &bundle, indexFile().path().c_str());
  // The path of record 4257 with "data/" in front.
  const lang::String name = "data/levels/theme7/object_4257.png";
  for (auto _ : state)
    benchmark::DoNotOptimize(bundle.containsKey(name));
}

} // namespace

BENCHMARK(bundleLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(bundleLookup);
