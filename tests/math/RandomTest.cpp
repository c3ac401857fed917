// The random samplers against tools/math_reference.py: chosen draws through
// the test seam (edge values, the triangle fold, the draw order), then the
// same cases drawing from the seeded run-time generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "math/random.h"
#include "platform/Rand.h"
#include "support/Tools.h"

using namespace math;

namespace {

// Runs one table of sampler calls twice, with the randomness supplied in two ways. A case names a
// sampler, its flat argument list and the raw draws to feed it; sample turns the name into a call,
// and request writes the same case as a line for the reference script. In the first pass the
// ChosenDraws fixture installs chosenDraw as the random source, and g_taken counts what was
// consumed. In the second pass the draws column is ignored and the generator is seeded for each
// case. Both passes compare the point and how many draws it took.
struct Case {
  const char* name;
  std::vector<float> args;
  std::vector<int> draws;
};

// A draw stands for draw / 32768, so 8192, 16384 and 24576 mean .25, .5 and .75: range 2 to 10
// with 16384 gives 6. Each args list must hold as many floats as sample reads for that name.
// Reversed bounds, equal radii and zero draws are included on purpose as edge cases.
const Case kCases[] = {
    {"range", {2.f, 10.f}, {16384}},
    {"range", {5.f, -5.f}, {32767}},
    {"annulus2d", {1.f, 3.f}, {0, 8192}},
    {"annulus2d", {2.f, 1.f}, {32767, 24576}},
    {"circle2d", {10.f, -5.f, 2.f, 4.f}, {16384, 0}},
    {"line2d", {4.f, 6.f, 2.f, 2.f}, {8192}},
    {"line", {1.f, 2.f, 3.f, -1.f, -2.f, -3.f}, {24576}},
    {"box2d", {10.f, 20.f, 0.f, 0.f}, {0, 16384}},
    {"box2d", {1.f, 1.f, -1.f, -3.f}, {32767, 1}},
    {"box", {1.f, 2.f, 3.f, 0.f, 0.f, 0.f}, {8192, 16384, 24576}},
    {"sphere", {2.f, 1.f}, {0, 0, 0}},
    {"sphere", {3.f, 1.f}, {16384, 8192, 32767}},
    {"sphere", {1.f, 1.f}, {24000, 1000, 5000}},
    {"disk", {0.f, 1.f, 0.f, 1.f, 2.f, 3.f, 1.f, 2.f}, {16384, 8192}},
    {"disk", {0.f, 0.f, 5.f, 0.f, 0.f, 0.f, 2.f, 1.f}, {30000, 12345}},
    {"disk", {1.f, 1.f, 1.f, -1.f, 0.f, 1.f, .5f, 1.5f}, {777, 20000}},
    {"cylinder", {0.f, 4.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f}, {0, 0, 16384}},
    {"cylinder", {4.f, 6.f, 8.f, 1.f, 2.f, 3.f, 1.f, .5f}, {9000, 31000, 4000}},
    {"rect2d", {2.f, 0.f, 0.f, 3.f, 1.f, 1.f}, {8192, 16384}},
    {"rect", {1.f, 1.f, 0.f, 0.f, 0.f, 2.f, 5.f, 5.f, 5.f}, {24576, 8192}},
    {"tri2d", {1.f, 0.f, 0.f, 0.f, 0.f, 1.f}, {24576, 16384}},
    {"tri2d", {2.f, 0.f, 1.f, 1.f, 0.f, 4.f}, {8192, 24576}},  // s + t = 1 folds
    {"tri2d", {2.f, 0.f, 1.f, 1.f, 0.f, 4.f}, {8192, 4096}},
    {"tri", {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 1.f}, {24576, 16384}},
    {"tri", {3.f, 0.f, 1.f, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f}, {100, 200}},
};

// Reads consecutive floats without a length check; the offsets in sample decide where each vector
// starts.
float2 f2(const float* a) { return float2(a[0], a[1]); }
float3 f3(const float* a) { return float3(a[0], a[1], a[2]); }
// Flattens a point so that expectPoint can treat one, two and three components alike.
std::vector<float> out(const float2& v) { return {v.x, v.y}; }
std::vector<float> out(const float3& v) { return {v.x, v.y, v.z}; }

// Calls the sampler that name stands for, arguments in declaration order.
std::vector<float> sample(const std::string& name, const float* a) {
  // Offsets follow the flat layout of args: a disk takes two vectors from 0 and 3 and two scalars
  // from 6 and 7, eight floats in all.
  if (name == "range") return {randomInRange(a[0], a[1])};
  if (name == "annulus2d") return out(randomInAnnulus2D(a[0], a[1]));
  if (name == "circle2d") return out(randomInCircle2D(f2(a), a[2], a[3]));
  if (name == "line2d") return out(randomOnLine2D(f2(a), f2(a + 2)));
  if (name == "line") return out(randomOnLine(f3(a), f3(a + 3)));
  if (name == "box2d") return out(randomInBox2D(f2(a), f2(a + 2)));
  if (name == "box") return out(randomInBox(f3(a), f3(a + 3)));
  if (name == "sphere") return out(randomInSphere(a[0], a[1]));
  if (name == "disk") return out(randomInDisk(f3(a), f3(a + 3), a[6], a[7]));
  if (name == "cylinder") return out(randomInCylinder(f3(a), f3(a + 3), a[6], a[7]));
  if (name == "rect2d") return out(randomInRectangle2D(f2(a), f2(a + 2), f2(a + 4)));
  if (name == "rect") return out(randomInRectangle(f3(a), f3(a + 3), f3(a + 6)));
  if (name == "tri2d") return out(randomInTriangle2D(f2(a), f2(a + 2), f2(a + 4)));
  if (name == "tri") return out(randomInTriangle(f3(a), f3(a + 3), f3(a + 6)));
  // A misspelt name in the table is reported here instead of passing unnoticed as an empty point.
  ADD_FAILURE() << "no sampler " << name;
  return {};
}

// "name args... | draws" for tools/math_reference.py.
std::string request(const Case& c, const std::string& draws) {
  // draws must bring its own leading space, as both callers do: range 2 to 10 with one draw
  // becomes "range 2 10 | 16384".
  std::string r = c.name;
  for (float v : c.args) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.9g", v);
    r += buf;
  }
  return r + " |" + draws;
}

std::vector<std::vector<double>> reference(const std::vector<std::string>& requests) {
  return support::toolNumbers("math_reference.py", requests);
}

// expected: draw count, next draw, then the point.
void expectPoint(const std::vector<float>& actual, const std::vector<double>& expected) {
  // The two extra values are the count and the next draw, hence the offset of 2 below. The
  // tolerance grows with the value: an expected 10 allows 2e-5.
  ASSERT_EQ(actual.size() + 2, expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i + 2], 2e-6 * std::fmax(1., std::fabs(expected[i + 2])))
        << "component " << i;
}

// The draws handed to the samplers through the seam.
std::vector<int> g_draws;
// Keeps counting past the end of g_draws, so a sampler that draws too often shows up as a wrong
// count.
size_t g_taken = 0;

// Takes no arguments, so its state has to live at namespace scope. Once the chosen draws run out
// it returns 0 and never reads past the vector.
int chosenDraw() {
  int v = g_taken < g_draws.size() ? g_draws[g_taken] : 0;
  ++g_taken;
  return v;
}

class ChosenDraws : public testing::Test {
protected:
  // Must run before each sampler call that is checked: it resets g_taken, so the count covers that
  // call alone.
  void use(const std::vector<int>& draws) {
    g_draws = draws;
    g_taken = 0;
    setRandomSource(chosenDraw);
  }
  // Removes chosenDraw after each test; otherwise the later test that seeds the run-time generator
  // would still be fed from g_draws.
  void TearDown() override { setRandomSource(nullptr); }
};

} // namespace

TEST_F(ChosenDraws, SamplersMatchReference) {
  std::vector<std::string> requests;
  for (const Case& c : kCases) {
    std::string draws;
    for (int d : c.draws)
      draws += " " + std::to_string(d);
    requests.push_back(request(c, draws));
  }
  std::vector<std::vector<double>> expected = reference(requests);
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i]);
    use(kCases[i].draws);
    std::vector<float> point = sample(kCases[i].name, kCases[i].args.data());
    // Guards the indexing of the row on the next line.
    ASSERT_FALSE(expected[i].empty());
    EXPECT_EQ(g_taken, size_t(expected[i][0])) << "draw count";
    expectPoint(point, expected[i]);
  }
}

TEST_F(ChosenDraws, DrawOrderAndTriangleFold) {
  // The first draw goes to y.
  use({0, 16384});
  float2 p = randomInBox2D(float2(10.f, 20.f), float2(0.f, 0.f));
  EXPECT_EQ(p, float2(5.f, 0.f));
  // s = 0.75, t = 0.5 fold to s = 0.25, t = 0.5.
  use({24576, 16384});
  // The point has weights .5 for the first corner and .25 for each of the others.
  p = randomInTriangle2D(float2(1.f, 0.f), float2(0.f, 0.f), float2(0.f, 1.f));
  EXPECT_EQ(p, float2(.5f, .25f));
  use({24576, 16384});
  // The same draws give the second corner the weight .5 here, so the 2D and 3D samplers assign
  // their draws to different corners.
  float3 q = randomInTriangle(float3(1.f, 0.f, 0.f), float3(0.f, 1.f, 0.f), float3(0.f, 0.f, 0.f));
  EXPECT_EQ(q, float3(.25f, .5f, 0.f));
  // The largest draw stays below 1.
  use({32767});
  // 32767 / 32768 is about .99997.
  EXPECT_LT(randomInRange(0.f, 1.f), 1.f);
  EXPECT_EQ(g_taken, 1u);
}

// Uses a plain TEST, not the fixture, so no chosen source is installed. The seeds 1000, 1037, 1074
// and so on are sent to the script and must match those passed to crtSrand below.
TEST(Samplers, DrawFromTheRunTimeGenerator) {
  std::vector<std::string> requests;
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
    requests.push_back(request(kCases[i], " seed=" + std::to_string(1000 + 37 * i)));
  std::vector<std::vector<double>> expected = reference(requests);
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i]);
    platform::crtSrand(unsigned(1000 + 37 * i));
    std::vector<float> point = sample(kCases[i].name, kCases[i].args.data());
    ASSERT_FALSE(expected[i].empty());
    // Exactly the draws the sampler needs: the sequence continues after them.
    EXPECT_EQ(platform::crtRand(), int(expected[i][1]));
    expectPoint(point, expected[i]);
  }
  // Leaves the generator in a fixed state that does not depend on the size of the table.
  platform::crtSrand(1);
}
