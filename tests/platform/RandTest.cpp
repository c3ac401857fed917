// The run-time generator against the model in tools/crt_rand.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Rand.h"
#include "support/Tools.h"

namespace {

// The program's first draws, taken before any test runs; the state is then
// put back to where it starts (1).
struct FirstDraws {
  int values[3];
  FirstDraws() {
    // Drawing in the constructor of a global puts these three draws before main(), when no test
    // can have seeded the generator yet.
    for (int& v : values)
      v = platform::crtRand();
    platform::crtSrand(1);
  }
} const g_first;

std::vector<int> model(const std::string& request) {
  // One request must give one line. EXPECT is used because the ASSERT macros only work in
  // functions that return void, so a failed run is reported and the code goes on to the guard
  // below.
  std::vector<std::string> lines = support::toolLines("crt_rand.py", {request});
  EXPECT_EQ(lines.size(), 1u) << "python3 tools/crt_rand.py " << request << " failed";
  std::vector<int> values;
  // The check for an empty list keeps lines[0] from being read when the tool gave nothing.
  for (double v : support::numbersOf(lines.empty() ? "" : lines[0]))
    values.push_back(int(v));
  return values;
}

} // namespace

TEST(CrtRand, StartsFromStateOne) {
  EXPECT_EQ(g_first.values[0], 41);
  EXPECT_EQ(g_first.values[1], 18467);
  EXPECT_EQ(g_first.values[2], 6334);
  EXPECT_EQ(model("seq start 3"), std::vector<int>(g_first.values, g_first.values + 3));
}

TEST(CrtRand, SequencesMatchModel) {
  // Besides small seeds, these cover zero, the top bit alone and all 32 bits set.
  const unsigned seeds[] = {1u, 7u, 0u, 12345u, 0x80000000u, 0xFFFFFFFFu};
  const int n = 3000;
  std::vector<std::string> requests;
  for (unsigned s : seeds)
    requests.push_back("seq " + std::to_string(s) + " " + std::to_string(n));
  std::vector<std::string> lines = support::toolLines("crt_rand.py", requests);
  // Line i answers request i, so the counts must agree before lines[i] is read.
  ASSERT_EQ(lines.size(), requests.size()) << "python3 tools/crt_rand.py failed";
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i]);
    std::vector<double> expected = support::numbersOf(lines[i]);
    ASSERT_EQ(expected.size(), size_t(n));
    platform::crtSrand(seeds[i]);
    int mismatches = 0;
    for (int k = 0; k < n; ++k) {
      int v = platform::crtRand();
      ASSERT_GE(v, 0);
      ASSERT_LE(v, platform::CRT_RAND_MAX);
      // Every mismatch is counted, but only the first three are printed, so a wrong sequence does
      // not flood the log with 3000 failures.
      if (v != int(expected[k]) && ++mismatches <= 3)
        ADD_FAILURE() << "draw " << k << ": " << v << ", model " << expected[k];
    }
    EXPECT_EQ(mismatches, 0);
  }
  // The generator's state is shared by the whole process, so it goes back to 1 for whatever draws
  // next.
  platform::crtSrand(1);
}

TEST(CrtRand, ReseedingRestartsTheSequence) {
  platform::crtSrand(7);
  std::vector<int> first;
  for (int k = 0; k < 5; ++k)
    first.push_back(platform::crtRand());
  EXPECT_EQ(first, model("seq 7 5"));
  platform::crtRand();
  platform::crtSrand(7);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(platform::crtRand(), first[k]);
  platform::crtSrand(1);
}
