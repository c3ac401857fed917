/*
 * Rejects vertices that do not form a usable convex polygon by throwing through refuse or
 * throwFormatted. Count and spacing are checked first, so the later walk over the corners has no
 * zero-length edges; that walk gathers turn directions, total turning and area.
 */
#include "physics/PolygonCheck.h"

#include <cmath>

#include <box2d/box2d.h>

#include "lang/Exception.h"
#include "lang/Format.h"
#include "physics/PhysicsNumbers.h"

namespace {

[[noreturn]] void refuse(const lang::String& name, const char* why) {
  lang::throwFormatted("createPolygon: the vertices of \"{0}\" {1}", name, why);
}

float cross(math::float2 a, math::float2 b) { return a.x * b.y - a.y * b.x; }

} // namespace

void checkPolygon(const lang::String& name, const math::float2* vertices, int count) {
  if (count < 3 || count > b2_maxPolygonVertices)
    lang::throwFormatted("createPolygon: \"{0}\" needs 3 to {1} vertices, not {2}",
                         name, static_cast<int>(b2_maxPolygonVertices), count);
  const float weld = PHYSICS_MIN_SIZE;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      math::float2 d = vertices[j] - vertices[i];
      if (math::dot(d, d) < weld * weld)
        refuse(name, "include two that almost coincide");
    }

  int left = 0, right = 0;
  double turning = 0.0, area = 0.0;
  for (int i = 0; i < count; ++i) {
    math::float2 a = vertices[i], b = vertices[(i + 1) % count], c = vertices[(i + 2) % count];
    math::float2 e1 = b - a, e2 = c - b;
    // Positive for a turn one way, negative for the other; its size grows with both edge lengths,
    // so the threshold is scaled by them.
    float turn = cross(e1, e2);
    // Turns within rounding of a straight line count as none.
    float scale = std::sqrt(math::dot(e1, e1) * math::dot(e2, e2));
    if (turn > 1e-6f * scale)
      ++left;
    else if (turn < -1e-6f * scale)
      ++right;
    // One round sums to 2 pi either way: a square gives 4 * pi/2, a five-pointed star 5 * 4 pi/5 =
    // 4 pi.
    turning += std::atan2(static_cast<double>(turn), static_cast<double>(math::dot(e1, e2)));
    // Twice the signed area. Three points on a line can also turn by 2 pi in all, so the turning
    // alone does not exclude them.
    area += cross(a, b);
  }
  if (left > 0 && right > 0)
    refuse(name, "do not outline a convex polygon");
  // Once round, not twice (a star), and not back and forth along a line.
  if (std::fabs(std::fabs(turning) - 2.0 * M_PI) > 1e-3 || std::fabs(area) / 2 < 1e-4)
    refuse(name, "do not outline a convex polygon with an area");
}
