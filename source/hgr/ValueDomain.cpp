/*
 * Describes a numeric setting as a shape to draw random values from: a type number plus a flat
 * array of parameters whose meaning depends on that type. One table ties names and parameter
 * counts to the type numbers, and getRandomVector interprets the array accordingly.
 */
#include "hgr/ValueDomain.h"

#include "math/random.h"

#include <cmath>
#include <cstring>

namespace hgr {

namespace {

struct TypeInfo {
  const char* name;
  int count;
};

// Indexed by type number, so rows must stay in enumeration order. Each count has to cover the
// elements getRandomVector reads: SPHERE takes 3 for a point and 2 more, hence 5.
const TypeInfo kTypes[ValueDomain::TYPE_COUNT] = {
    {"NONE", 0},         {"CONSTANT", 1},   {"RANGE", 2},     {"POINT", 3},   {"SPHERE", 5},
    {"LINE", 6},         {"BOX", 6},        {"CYLINDER", 8},  {"DISK", 8},    {"RECTANGLE", 9},
    {"TRIANGLE", 9},     {"POINT_2D", 2},   {"CIRCLE_2D", 4}, {"LINE_2D", 4}, {"BOX_2D", 4},
    {"RECTANGLE_2D", 6}, {"TRIANGLE_2D", 6}};

math::float3 v3(const float* v) { return math::float3(v[0], v[1], v[2]); }
math::float2 v2(const float* v) { return math::float2(v[0], v[1]); }
math::float3 flat(const math::float2& p) { return math::float3(p.x, p.y, 0.f); }

} // namespace

// FP_NORMAL excludes zero, subnormal, infinite and NaN results. The vector (1e-20, 0, 0) is not
// zero, yet its square 1e-40 is subnormal in float, so it is refused.
bool isUsableDirection(const math::float3& d) {
  // The length comes from the square in float, which underflows (losing
  // precision, then to 0) or overflows for components far from 1.
  return std::fpclassify(d.lengthSquared()) == FP_NORMAL;
}

int ValueDomain::parseType(const char* name) {
  for (int t = 0; t < TYPE_COUNT; ++t)
    if (std::strcmp(name, kTypes[t].name) == 0)
      return t;
  return TYPE_COUNT;
}

const char* ValueDomain::typeName(int type) {
  return type >= 0 && type < TYPE_COUNT ? kTypes[type].name : nullptr;
}

int ValueDomain::getParameterCount(int type) {
  return type >= 0 && type < TYPE_COUNT ? kTypes[type].count : 0;
}

// A DISK stores its direction outright, while a CYLINDER stores two points and takes their
// difference, so two equal points are degenerate.
bool ValueDomain::hasDegenerateDirection() const {
  if (type == DISK)
    return !isUsableDirection(v3(values + 3));
  if (type == CYLINDER)
    return !isUsableDirection(v3(values + 3) - v3(values));
  return false;
}

math::float2 ValueDomain::getRandomValue() const {
  math::float3 p = getRandomVector();
  return math::float2(p.x, p.y);
}

// Shapes of lower dimension leave the unused components 0. Helpers do not all take points in
// storage order: LINE passes the point at index 3 first.
math::float3 ValueDomain::getRandomVector() const {
  const float* v = values;
  switch (type) {
  case CONSTANT:
    return math::float3(v[0], 0.f, 0.f);
  case RANGE:
    return math::float3(math::randomInRange(v[0], v[1]), 0.f, 0.f);
  case POINT:
    return v3(v);
  case POINT_2D:
    return math::float3(v[0], v[1], 0.f);
  case SPHERE:
    return v3(v) + math::randomInSphere(v[3], v[4]);
  case LINE:
    return math::randomOnLine(v3(v + 3), v3(v));
  case BOX:
    return math::randomInBox(v3(v + 3), v3(v));
  case CYLINDER:
    return math::randomInCylinder(v3(v + 3), v3(v), v[6], v[7]);
  case DISK:
    return math::randomInDisk(v3(v + 3), v3(v), v[6], v[7]);
  case RECTANGLE:
    return math::randomInRectangle(v3(v + 3), v3(v + 6), v3(v));
  case TRIANGLE:
    return math::randomInTriangle(v3(v + 6), v3(v + 3), v3(v));
  case CIRCLE_2D:
    return flat(math::randomInCircle2D(v2(v), v[2], v[3]));
  case LINE_2D:
    return flat(math::randomOnLine2D(v2(v + 2), v2(v)));
  case BOX_2D:
    return flat(math::randomInBox2D(v2(v + 2), v2(v)));
  case RECTANGLE_2D:
    return flat(math::randomInRectangle2D(v2(v + 2), v2(v + 4), v2(v)));
  case TRIANGLE_2D:
    return flat(math::randomInTriangle2D(v2(v + 4), v2(v), v2(v + 2)));
  default:
    return math::float3(0.f, 0.f, 0.f);
  }
}

bool isPerfectSquare(int n) {
  if (n < 0)
    return false;
  // Rounds to the nearest integer, then squares exactly. 64 bits are needed: for 2147483647 r is
  // 46341, whose square 2147488281 exceeds int.
  long long r = static_cast<long long>(std::sqrt(static_cast<double>(n)) + 0.5);
  return r * r == n;
}

} // namespace hgr
