// Value domains: names, number counts and random points, the latter against
// a float32 model in Python drawing the same sequence.
#include "hgr/ValueDomain.h"
#include "SceneFiles.h"
#include "support/Python.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace hgr;

namespace {

// The list must fit d.values, as the loop does not check. Entries beyond the list keep what the
// default constructor gave them.
ValueDomain domain(int type, std::vector<float> values) {
  ValueDomain d;
  d.type = type;
  for (size_t i = 0; i < values.size(); ++i)
    d.values[i] = values[i];
  return d;
}

// Each argument is one case, split by commas: seed, type, the nine domain values, then the number
// of points, which is why the count is read at index 11. The slice for n takes in the count as
// well, which does no harm because the samplers read no further than n[8]. Each point prints as
// one line of three numbers.
std::string modelProgram() {
  return std::string(scenetest::pythonDraws()) + scenetest::pythonSamplers() +
         "for arg in sys.argv[1:]:\n"
         "  xs = [float(x) for x in arg.split(\",\")]\n"
         "  D = Draws(int(xs[0])); t = int(xs[1]); n = v(*xs[2:])\n"
         "  for i in range(int(xs[2 + 9])):\n"
         "    print(\" \".join(repr(c) for c in sample(D, t, n)))\n";
}

} // namespace

TEST(ValueDomainTest, NamesAndNumberCounts) {
  const struct {
    const char* name;
    int type, count;
  } table[] = {{"NONE", 0, 0},          {"CONSTANT", 1, 1},    {"RANGE", 2, 2},
               {"POINT", 3, 3},         {"SPHERE", 4, 5},      {"LINE", 5, 6},
               {"BOX", 6, 6},           {"CYLINDER", 7, 8},    {"DISK", 8, 8},
               {"RECTANGLE", 9, 9},     {"TRIANGLE", 10, 9},   {"POINT_2D", 11, 2},
               {"CIRCLE_2D", 12, 4},    {"LINE_2D", 13, 4},    {"BOX_2D", 14, 4},
               {"RECTANGLE_2D", 15, 6}, {"TRIANGLE_2D", 16, 6}};
  for (const auto& row : table) {
    EXPECT_EQ(row.type, ValueDomain::parseType(row.name)) << row.name;
    EXPECT_EQ(row.count, ValueDomain::getParameterCount(row.type)) << row.name;
    EXPECT_STREQ(row.name, ValueDomain::typeName(row.type));
  }
  // Names must match whole and in upper case, underscore included. TYPE_COUNT is the answer for an
  // unknown name, so callers must compare with it before using the result as a type.
  for (const char* unknown : {"range", "RANGES", "", "POINT2D"})
    EXPECT_EQ(ValueDomain::TYPE_COUNT, ValueDomain::parseType(unknown)) << unknown;
  EXPECT_EQ(0, ValueDomain::getParameterCount(17));
  EXPECT_EQ(0, ValueDomain::getParameterCount(-1));
  EXPECT_EQ(nullptr, ValueDomain::typeName(17));

  // isZero asks for a constant of 0, not for a domain that happens to give 0: the range from 0 to
  // 0 and a default domain answer false.
  EXPECT_TRUE(domain(ValueDomain::CONSTANT, {0}).isZero());
  EXPECT_FALSE(domain(ValueDomain::CONSTANT, {0.5f}).isZero());
  EXPECT_FALSE(domain(ValueDomain::RANGE, {0, 0}).isZero());
  EXPECT_FALSE(ValueDomain().isZero());
}

TEST(ValueDomainTest, FixedDomainsDrawNothingThatShows) {
  scenetest::SeededDraws draws(5);
  math::float2 c = domain(ValueDomain::CONSTANT, {3}).getRandomValue();
  EXPECT_EQ(3.f, c.x);
  EXPECT_EQ(0.f, c.y);
  math::float2 p = domain(ValueDomain::POINT, {1, 2, 3}).getRandomValue();
  EXPECT_EQ(1.f, p.x);
  EXPECT_EQ(2.f, p.y);
  // The third coordinate is only reachable through getRandomVector, since getRandomValue returns a
  // float2.
  EXPECT_EQ(3.f, domain(ValueDomain::POINT, {1, 2, 3}).getRandomVector().z);
  // The draw is multiplied by the width of the range, here 2 - 2 = 0, so the result is exactly 2
  // for any draw.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(2.f, domain(ValueDomain::RANGE, {2, 2}).getRandomValue().x);
  EXPECT_EQ(0.f, ValueDomain().getRandomValue().x);
}

TEST(ValueDomainTest, DirectionsThatCannotMakeABasisAreSeen) {
  const float inf = INFINITY;
  // What counts is the squared length in float32. 1e-20 three times gives 3e-40, below the
  // smallest normal float of about 1.18e-38, while 2e-19 gives 4e-38 and passes. At the top, 2e19
  // gives 4e38, beyond the largest float of about 3.4e38, while 1e19 gives 1e38 and passes. A disk
  // holds its direction in values 3 to 5; a cylinder's is the difference of its two points, so
  // equal points are refused and so is a difference that overflows. A box has no direction to
  // refuse.
  const struct {
    int type;
    std::vector<float> values;
    bool refused;
  } table[] = {
      {ValueDomain::DISK, {1, 2, 3, 0, 0, 0, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, NAN, 1, 0, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, inf, 0, 0, 1, 2}, true},
      // Squares that underflow to 0, below the normal floats, or overflow.
      {ValueDomain::DISK, {0, 0, 0, 0, 0, 1e-25f, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, 0, 3e-23f, 0, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, 1e-20f, 1e-20f, 1e-20f, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, 0, 2e19f, 0, 1, 2}, true},
      {ValueDomain::CYLINDER, {1, 2, 3, 1, 2, 3, 1, 2}, true},
      {ValueDomain::CYLINDER, {0, 0, 0, 0, 0, 1e-25f, 1, 2}, true},
      {ValueDomain::CYLINDER, {-3e38f, 0, 0, 3e38f, 0, 0, 1, 2}, true},
      {ValueDomain::DISK, {0, 0, 0, 0, 0, 1, 1, 2}, false},
      {ValueDomain::DISK, {0, 0, 0, 0, 2e-19f, 0, 1, 2}, false},
      {ValueDomain::DISK, {0, 0, 0, 0, 1e19f, 0, 1, 2}, false},
      {ValueDomain::DISK, {0, 0, 0, 3, -4, 12, 1, 2}, false},
      {ValueDomain::CYLINDER, {0, 0, 0, 0, 0, 1, 1, 2}, false},
      {ValueDomain::CYLINDER, {5, 5, 5, 5, 5 + 1e-3f, 5, 1, 2}, false},
      {ValueDomain::BOX, {0, 0, 0, 0, 0, 0}, false},
  };
  scenetest::SeededDraws draws(3);
  for (const auto& row : table) {
    SCOPED_TRACE(testing::PrintToString(row.values));
    const ValueDomain d = domain(row.type, row.values);
    EXPECT_EQ(row.refused, d.hasDegenerateDirection());
    if (row.refused)
      continue;
    // What is let through draws points, never NaN.
    for (int i = 0; i < 20; ++i) {
      math::float3 p = d.getRandomVector();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
  }
}

TEST(ValueDomainTest, RandomPointsAgreeWithTheFloat32Model) {
  const int draws = 16;
  // The first number is the type, the rest its values. The disk facing (0, 1, 0) is parallel to
  // the first axis the basis tries, so it exercises the step to the next axis. The disk with radii
  // 1 and 1 has no width and puts its points on the circle itself.
  std::vector<std::vector<float>> cases = {
      {2, -1.5f, 4.25f},
      {4, 1, 2, 3, 5, 0.5f},
      {5, -1, 0, 2, 3, 4, -5},
      {6, -1, -2, -3, 4, 5, 6},
      {7, 0, 0, 0, 1, 2, 3, 0.5f, 1.5f},
      {8, 1, 1, 1, 0, 1, 0, 2, 3},
      {8, 0, 0, 0, 1, 0, 0, 1, 1},
      {9, 1, 2, 3, 4, 0, 0, 0, 0, 5},
      {10, 0, 0, 0, 1, 0, 0, 0, 2, 0},
      {12, 5, -5, 1, 3},
      {13, 0, 0, 10, -10},
      {14, -2, -3, 2, 3},
      {15, 1, 1, 2, 0, 0, 3},
      {16, 0, 0, 4, 0, 0, 4},
  };
  std::vector<std::string> args;
  std::vector<std::vector<float>> mine;
  unsigned seed = 11;
  for (const std::vector<float>& c : cases) {
    ValueDomain d = domain(int(c[0]), std::vector<float>(c.begin() + 1, c.end()));
    std::string arg = std::to_string(seed) + "," + std::to_string(d.type);
    char buf[64];
    // All the values are written, used or not, to keep the count at its fixed index. Nine
    // significant digits bring a float32 back exactly, so the model starts from the same numbers.
    for (float x : d.values) {
      std::snprintf(buf, sizeof buf, ",%.9g", x);
      arg += buf;
    }
    arg += "," + std::to_string(draws);
    args.push_back(arg);
    // The seed must be the one already written into arg; it moves on only afterwards, so that the
    // next case draws another sequence.
    scenetest::SeededDraws source(seed++);
    for (int i = 0; i < draws; ++i) {
      math::float3 p = d.getRandomVector();
      mine.push_back({p.x, p.y, p.z});
    }
    // getRandomValue is the same point's x and y.
    scenetest::SeededDraws again(seed - 1);
    math::float2 first = d.getRandomValue();
    // After n cases mine holds 16 * n points, so going back 16 from the end finds this case's
    // first one: index 32 in the third case.
    EXPECT_EQ(mine[mine.size() - draws][0], first.x);
    EXPECT_EQ(mine[mine.size() - draws][1], first.y);
  }
  // Python runs once for all the cases and prints in argument order, so line i belongs to mine[i].
  std::vector<std::string> lines = support::pythonLines(modelProgram(), args);
  ASSERT_EQ(mine.size(), lines.size()) << "python3 model did not run";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<double> expected = support::numbersOf(lines[i]);
    ASSERT_EQ(3u, expected.size()) << lines[i];
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(expected[k], mine[i][k], 2e-6 * (1 + std::fabs(expected[k])))
          << "case " << i / draws << " draw " << i % draws << " component " << k;
  }
}

// 46340 squared, 2147395600, is the largest square a 32-bit int holds. Its neighbour one higher
// turns into the same float32, so a test on a float root alone could not tell them apart. Negative
// numbers are no squares, down to the smallest int, which is written as a difference because
// 2147483648 itself does not fit an int.
TEST(ValueDomainTest, PerfectSquaresOverTheWholeIntegerRange) {
  const struct {
    int n;
    bool square;
  } table[] = {{0, true},
               {1, true},
               {2, false},
               {4, true},
               {8, false},
               {16, true},
               {25, true},
               {-4, false},
               {46340 * 46340, true},
               {46340 * 46340 + 1, false},
               {2147483647, false},
               {-2147483647 - 1, false},
               {65536, true}};
  for (const auto& row : table)
    EXPECT_EQ(row.square, isPerfectSquare(row.n)) << row.n;
}
