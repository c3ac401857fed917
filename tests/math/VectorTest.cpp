// float2 and float3: length, normalisation and the zero-length guard.
#include <gtest/gtest.h>

#include <cmath>

#include "math/float2.h"
#include "math/float3.h"

using math::float2;
using math::float3;

// Checks vector length, normalisation and cross product on inputs whose results can be worked out
// by hand, such as 3-4-5 triangles, together with vectors too short to normalise.
TEST(Float2, LengthAndNormalize) {
  EXPECT_FLOAT_EQ(math::length(float2(3.f, -4.f)), 5.f);
  EXPECT_FLOAT_EQ(math::length(float2(0.f, 0.f)), 0.f);
  float2 n = math::normalize(float2(-3.f, 4.f));
  EXPECT_FLOAT_EQ(n.x, -0.6f);
  EXPECT_FLOAT_EQ(n.y, 0.8f);
}

TEST(Float3, Normalize) {
  // The length of (2, 3, 6) is the root of 4 + 9 + 36 = 49, so each component is divided by 7.
  struct Case {
    float3 v;
    float3 expected;
  } cases[] = {
      {float3(0.f, 0.f, 0.f), float3(0.f, 0.f, 0.f)},
      {float3(3.f, 0.f, 4.f), float3(.6f, 0.f, .8f)},
      {float3(0.f, -2.f, 0.f), float3(0.f, -1.f, 0.f)},
      {float3(2.f, 3.f, 6.f), float3(2.f / 7.f, 3.f / 7.f, 6.f / 7.f)},
      // The squares underflow to 0: the zero vector, not NaN.
      {float3(1e-30f, -1e-30f, 0.f), float3(0.f, 0.f, 0.f)},
      {float3(-1e-39f, 0.f, 0.f), float3(0.f, 0.f, 0.f)},
  };
  for (const Case& c : cases) {
    float3 n = c.v.normalize();
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << ", " << c.v.z);
    EXPECT_FLOAT_EQ(n.x, c.expected.x);
    EXPECT_FLOAT_EQ(n.y, c.expected.y);
    EXPECT_FLOAT_EQ(n.z, c.expected.z);
  }
}

TEST(Float3, CrossIsRightHanded) {
  float3 z = math::cross(float3(1.f, 0.f, 0.f), float3(0.f, 1.f, 0.f));
  EXPECT_EQ(z, float3(0.f, 0.f, 1.f));
  // Worked by components: 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3. Swapping
  // the operands would flip every sign.
  float3 c = math::cross(float3(1.f, 2.f, 3.f), float3(4.f, 5.f, 6.f));
  EXPECT_EQ(c, float3(-3.f, 6.f, -3.f));
}
