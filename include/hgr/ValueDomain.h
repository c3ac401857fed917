#ifndef HGR_VALUEDOMAIN_H
#define HGR_VALUEDOMAIN_H

#include "math/float2.h"
#include "math/float3.h"

#include <cstdint>

namespace hgr {

// A named shape with up to 9 numbers from which random values are drawn
// (math/random.h). Numbers beyond the type's count are 0.
struct ValueDomain {
  enum Type {
    NONE,         // no value
    CONSTANT,     // #1
    RANGE,        // bounds #1, #2
    POINT,        // (#1, #2, #3)
    SPHERE,       // centre #1..#3, radii #4, #5
    LINE,         // from #1..#3 to #4..#6
    BOX,          // corner #1..#3, opposite corner #4..#6
    CYLINDER,     // axis from #1..#3 to #4..#6, radii #7, #8
    DISK,         // centre #1..#3, normal #4..#6, radii #7, #8
    RECTANGLE,    // origin #1..#3, edges #4..#6 and #7..#9
    TRIANGLE,     // origin #1..#3, edges #4..#6 and #7..#9
    POINT_2D,     // (#1, #2)
    CIRCLE_2D,    // centre #1, #2, radii #3, #4
    LINE_2D,      // from #1, #2 to #3, #4
    BOX_2D,       // corner #1, #2, opposite corner #3, #4
    RECTANGLE_2D, // origin #1, #2, edges #3, #4 and #5, #6
    TRIANGLE_2D,  // origin #1, #2, edges #3, #4 and #5, #6
    TYPE_COUNT    // an unknown name; never stored
  };

  ValueDomain() : values{0, 0, 0, 0, 0, 0, 0, 0, 0}, type(NONE) {}

  // The type whose name (upper case, as written in files) is name;
  // TYPE_COUNT for none.
  static int parseType(const char* name);
  // "NONE", "CONSTANT", ...; null for an unknown type.
  static const char* typeName(int type);
  // Numbers the type takes; 0 for NONE and unknown types.
  static int getParameterCount(int type);

  // (x, y) of a random point of the domain; scalar domains give (value, 0).
  math::float2 getRandomValue() const;
  // The whole random point: 2-D domains give z = 0, scalar ones (value, 0, 0).
  // Draws exactly as getRandomValue.
  math::float3 getRandomVector() const;
  // CONSTANT 0.
  bool isZero() const { return type == CONSTANT && values[0] == 0.f; }
  // DISK and CYLINDER take a direction (the normal, the axis); true when
  // the domain has one that isUsableDirection refuses.
  bool hasDegenerateDirection() const;

  float values[9];
  int32_t type;
};

// True when d normalises to unit length: its length, computed in float from
// its square, is a normal positive number. False for zero, NaN and infinite
// components, and for directions so short or so long that the square
// underflows below the normal floats or overflows.
bool isUsableDirection(const math::float3& d);

// True when r * r == n for r = the integer part of sqrt(n) + 0.5; false for
// a negative n.
bool isPerfectSquare(int n);

} // namespace hgr

#endif
