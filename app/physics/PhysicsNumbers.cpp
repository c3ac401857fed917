/*
 * Tests a number against the limits of its kind and, when it fails, throws an error that spells
 * out the allowed range. The test and the text switch over the same kinds separately, so a new
 * kind with its own limits needs a case in both.
 */
#include "physics/PhysicsNumbers.h"

#include <cmath>

#include <box2d/box2d.h>

#include "lang/Exception.h"
#include "lang/Format.h"

static_assert(PHYSICS_MIN_SIZE == 0.5f * b2_linearSlop, "half the contact tolerance");

namespace {

bool inRange(double value, PhysicsRange range) {
  // NaN compares false with everything, so the limit test alone would let it through to the
  // default case.
  if (!std::isfinite(value) || std::fabs(value) > PHYSICS_LIMIT)
    return false;
  switch (range) {
  case PHYSICS_SIZE:
    return value >= PHYSICS_MIN_SIZE;
  case PHYSICS_AMOUNT:
    return value >= 0.0;
  case PHYSICS_DENSITY:
    return value == 0.0 || value >= PHYSICS_MIN_DENSITY;
  default:
    return true;
  }
}

lang::String rangeText(PhysicsRange range) {
  switch (range) {
  case PHYSICS_SIZE:
    return lang::Format("from {0} to {1}", PHYSICS_MIN_SIZE, PHYSICS_LIMIT).format();
  case PHYSICS_AMOUNT:
    return lang::Format("from 0 to {0}", PHYSICS_LIMIT).format();
  case PHYSICS_DENSITY:
    return lang::Format("0 or from {0} to {1}", PHYSICS_MIN_DENSITY, PHYSICS_LIMIT).format();
  default:
    return lang::Format("from {0} to {1}", -PHYSICS_LIMIT, PHYSICS_LIMIT).format();
  }
}

} // namespace

void checkPhysicsNumber(const char* function, const lang::String& name, const char* what,
                        double value, PhysicsRange range) {
  if (inRange(value, range))
    return;
  // An empty name gives just "radius", otherwise the subject reads like: radius of "ball".
  lang::String subject =
      name.empty() ? lang::String(what) : lang::Format("{0} of \"{1}\"", what, name).format();
  lang::throwFormatted("{0}: the {1} is {2}; it must be {3}", function, subject, value,
                       rangeText(range));
}
