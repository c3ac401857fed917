// float3x3 and float4x4 against reference values computed by
// tools/math_reference.py in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "math/float3x3.h"
#include "math/float4x4.h"
#include "support/Tools.h"

using math::float3;
using math::float3x3;
using math::float4;
using math::float4x4;

namespace {

// Checks rotation, basis, product, transform and projection code in two ways: against numbers from
// an external script and against small results worked out by hand. The script-backed tests turn
// each case into a text line with request, hand all lines to reference in one call and match row i
// of the answer to case i, so requests must keep the order of the cases. expectElements then
// compares element by element with a tolerance that the caller picks. The hand-worked checks pin
// down column, sign and handedness conventions without depending on the script.
const float PI = 3.14159265f;

// "name v0 v1 ..." with each float written exactly.
std::string request(const char* name, std::initializer_list<const float*> arrays,
                    std::initializer_list<int> counts) {
  // counts is walked beside arrays, so it needs one length for each pointer: {a4.m, v} with {16,
  // 4} writes sixteen numbers and then four. Nine significant digits are enough to bring a float
  // back unchanged from decimal text.
  std::string r = name;
  auto count = counts.begin();
  for (const float* a : arrays) {
    for (int i = 0; i < *count; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.9g", a[i]);
      r += buf;
    }
    ++count;
  }
  return r;
}

std::vector<std::vector<double>> reference(const std::vector<std::string>& requests) {
  return support::toolNumbers("math_reference.py", requests);
}

// Each element within tol, relative for elements beyond 1.
void expectElements(const float* actual, const std::vector<double>& expected, int n, double tol) {
  // A wrong count leaves the helper before the loop can read past expected; the calling test still
  // goes on.
  ASSERT_EQ(expected.size(), size_t(n));
  // With tol 2e-6 an expected 0.5 allows an error of 2e-6 and an expected 5 allows 1e-5. A tol of
  // 0 demands equality.
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(actual[i], expected[i], tol * std::fmax(1., std::fabs(expected[i])))
        << "element " << i;
}

} // namespace

TEST(Float3x3, RotationMatchesRodrigues) {
  // Axes such as (0, 0, 2) and (1, 2, 3) are not of unit length, so setRotation must not let the
  // length scale the result. The angles include zero, negative ones and some beyond half a turn.
  struct Case {
    float axis[3];
    float angle;
  } cases[] = {
      {{0.f, 0.f, 2.f}, PI / 2},  {{0.f, 0.f, 1.f}, -PI / 2}, {{0.f, 0.f, 1.f}, PI},
      {{1.f, 0.f, 0.f}, .3f},     {{0.f, 1.f, 0.f}, -1.2f},   {{1.f, 2.f, 3.f}, 2.5f},
      {{-1.f, 1.f, .5f}, 4.f},    {{0.f, 0.f, 1.f}, 0.f},     {{3.f, -4.f, 12.f}, -6.f},
  };
  std::vector<std::string> requests;
  for (const Case& c : cases) {
    float args[4] = {c.axis[0], c.axis[1], c.axis[2], c.angle};
    requests.push_back(request("rotate", {args}, {4}));
  }
  std::vector<std::vector<double>> expected = reference(requests);
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i]);
    float3x3 m;
    m.setRotation(float3(cases[i].axis[0], cases[i].axis[1], cases[i].axis[2]), cases[i].angle);
    expectElements(m.m, expected[i], 9, 2e-6);
  }
}

TEST(Float3x3, QuarterTurnAboutZTurnsXIntoY) {
  float3x3 m;
  // Column 0 should be (cos, sin, 0) of the angle. PI / 2 is rounded to a float, so its cosine is
  // not exactly 0 and the checks below need a tolerance.
  m.setRotation(float3(0.f, 0.f, 2.f), PI / 2);
  // M (1, 0, 0) is column 0.
  float3 v = m.column(0);
  EXPECT_NEAR(v.x, 0.f, 1e-6);
  EXPECT_NEAR(v.y, 1.f, 1e-6);
  EXPECT_NEAR(v.z, 0.f, 1e-6);
}

TEST(Float3x3, BasisOfYWithHintYFallsBackToX) {
  float3x3 m;
  // The hint equals the direction, so their cross product is zero and gives no side vector. With X
  // as the hint, column 0 is X cross Y = Z and column 1 is Y cross Z = X.
  m.setOrthonormalBasis(float3(0.f, 1.f, 0.f), float3(0.f, 1.f, 0.f));
  EXPECT_EQ(m.column(0), float3(0.f, 0.f, 1.f));
  EXPECT_EQ(m.column(1), float3(1.f, 0.f, 0.f));
  EXPECT_EQ(m.column(2), float3(0.f, 1.f, 0.f));
}

TEST(Float3x3, BasisIsOrthonormalAndRightHanded) {
  struct Case {
    float3 d, hint, u;  // u: the expected column 0
  } cases[] = {
      // The hint is taken when it is not parallel.
      {float3(0.f, 0.f, 1.f), float3(0.f, 1.f, 0.f), float3(1.f, 0.f, 0.f)},
      // Hint parallel (either sign) to d: X, then Z.
      {float3(1.f, 0.f, 0.f), float3(-2.f, 0.f, 0.f), float3(0.f, 1.f, 0.f)},
      // A zero hint falls through to X.
      {float3(0.f, 0.f, -1.f), float3(0.f, 0.f, 0.f), float3(0.f, 1.f, 0.f)},
      {float3(.6f, 0.f, .8f), float3(0.f, 1.f, 0.f), float3(.8f, 0.f, -.6f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d.x << ", " << c.d.y << ", " << c.d.z);
    float3x3 m;
    m.setOrthonormalBasis(c.d, c.hint);
    float3 u = m.column(0), v = m.column(1);
    EXPECT_EQ(m.column(2), c.d);
    // The expected u is the hint in use crossed with d, normalised: for d = (.6, 0, .8) and hint Y
    // that is (.8, 0, -.6).
    EXPECT_NEAR(u.x, c.u.x, 1e-6);
    EXPECT_NEAR(u.y, c.u.y, 1e-6);
    EXPECT_NEAR(u.z, c.u.z, 1e-6);
    EXPECT_NEAR(u.length(), 1.f, 1e-6);
    EXPECT_NEAR(v.length(), 1.f, 1e-6);
    EXPECT_NEAR(math::dot(u, v), 0.f, 1e-6);
    EXPECT_NEAR(math::dot(u, c.d), 0.f, 1e-6);
    // A mirrored basis would also pass the length and right-angle checks; only u cross v = d rules
    // it out.
    float3 w = math::cross(u, v);
    EXPECT_NEAR(w.x, c.d.x, 1e-6);
    EXPECT_NEAR(w.y, c.d.y, 1e-6);
    EXPECT_NEAR(w.z, c.d.z, 1e-6);
  }
  // Not unit length: d is kept as given, u still unit.
  float3x3 m;
  // The hint crossed with d is (3, -3, 0), so column 0 must be normalised after the product to
  // reach length 1.
  m.setOrthonormalBasis(float3(0.f, 0.f, 3.f), float3(1.f, 1.f, 0.f));
  EXPECT_EQ(m.column(2), float3(0.f, 0.f, 3.f));
  EXPECT_NEAR(m.column(0).length(), 1.f, 1e-6);
}

TEST(Matrix, ProductsAndTransform) {
  float3x3 a3, b3;
  float4x4 a4, b4;
  for (int i = 0; i < 9; ++i) {
    // The remainders give nine different entries, from -5 to 5 here and from -6 to 6 in b3, so
    // mixed-up indices or swapped operands show in the product.
    a3.m[i] = float(i * 7 % 11 - 5);
    b3.m[i] = float(i * 5 % 13 - 6);
  }
  for (int i = 0; i < 16; ++i) {
    a4.m[i] = float(i * 7 % 17 - 8);
    b4.m[i] = float(i * 3 % 19 - 9) * .5f;
  }
  const float v[4] = {1.5f, -2.f, 3.f, 1.f};
  std::vector<std::vector<double>> expected = reference({
      request("mul3", {a3.m, b3.m}, {9, 9}),
      request("mul4", {a4.m, b4.m}, {16, 16}),
      request("transform", {a4.m, v}, {16, 4}),
  });
  float3x3 p3 = a3 * b3;
  float4x4 p4 = a4 * b4;
  float4 t = a4.transform(float4(v[0], v[1], v[2], v[3]));
  // Small integers and halves: exact in single precision.
  expectElements(p3.m, expected[0], 9, 0.);
  expectElements(p4.m, expected[1], 16, 0.);
  // Reads four floats in a row from the address of x, so float4 must keep its components adjacent
  // and in order.
  expectElements(&t.x, expected[2], 4, 0.);

  // The translation sits in column 3.
  float4x4 move;
  move.setIdentity();
  move(0, 3) = 5.f;
  move(2, 3) = -1.f;
  EXPECT_EQ(move.transform(float4(1.f, 2.f, 3.f, 1.f)), float4(6.f, 2.f, 2.f, 1.f));
  // With w = 0 column 3 is multiplied away and the vector stays as it was; with w = 1 above it
  // adds (5, 0, -1).
  EXPECT_EQ(move.transform(float4(1.f, 2.f, 3.f, 0.f)), float4(1.f, 2.f, 3.f, 0.f));
}

TEST(Float4x4, PerspectiveProjection) {
  struct Case {
    float fov, near, far, aspect;
  } cases[] = {{PI / 2, 1.f, 11.f, 2.f}, {1.f, .5f, 100.f, .75f}, {-.8f, 2.f, 3.f, 1.f}};
  std::vector<std::string> requests;
  for (const Case& c : cases) {
    const float args[4] = {c.fov, c.near, c.far, c.aspect};
    requests.push_back(request("perspective", {args}, {4}));
  }
  std::vector<std::vector<double>> expected = reference(requests);
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i]);
    const Case& c = cases[i];
    float4x4 m;
    m.m[3] = 42.f;  // every element is written
    m.setPerspectiveProjection(c.fov, c.near, c.far, c.aspect);
    expectElements(m.m, expected[i], 16, 1e-6);
    // View depth near maps to 0 and far to 1 after the division by w.
    float4 n = m.transform(float4(0.f, 0.f, c.near, 1.f));
    // The divisor w is the view depth itself, because row 3 is (0, 0, 1, 0).
    float4 f = m.transform(float4(0.f, 0.f, c.far, 1.f));
    EXPECT_NEAR(n.z / n.w, 0.f, 1e-6);
    EXPECT_NEAR(f.z / f.w, 1.f, 1e-6);
  }
  float4x4 m;
  m.setPerspectiveProjection(PI / 2, 1.f, 11.f, 2.f);
  // The x scale is 1 / tan(fov / 2) = 1 and the y scale is that times the aspect, 2. The depth
  // terms are 11 / (11 - 1) = 1.1 and -1 * 11 / 10 = -1.1, so depth 11 gives (12.1 - 1.1) / 11 =
  // 1.
  EXPECT_FLOAT_EQ(m(0, 0), 1.f);
  EXPECT_FLOAT_EQ(m(1, 1), 2.f);
  EXPECT_FLOAT_EQ(m(2, 2), 1.1f);
  EXPECT_FLOAT_EQ(m(2, 3), -1.1f);
  EXPECT_FLOAT_EQ(m(3, 2), 1.f);
  EXPECT_FLOAT_EQ(m(3, 3), 0.f);
}
