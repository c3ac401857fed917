// Particle-system description files: any bytes read and checked give a
// description or an io::IOException, and a description that passes the
// checks is within every bound that storage is sized by.
#include <cmath>
#include <cstdint>

#include "hgr/ParticleSystemDescription.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Ptr.h"
#include "support/Fuzz.h"

// The bytes pass through read() and then validate(), and an io::IOException from either is a
// normal end of the run. A description that survives has its scalar fields checked first, then its
// user normal normalised, then one random vector drawn from each listed domain. A failed check
// aborts the process, so a field out of range stops the run before the later steps use it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  typedef hgr::ParticleSystem::Description Description;
  lang::Ptr<Description> d = new Description;
  lang::Ptr<io::ByteArrayInputStream> in = new io::ByteArrayInputStream(data, int(size));
  try {
    d->read(*in, "fuzz.txt");
    d->validate("fuzz.txt");
  } catch (const io::IOException&) {
    return 0;
  }
  fuzz::check(d->systemMaxEmissions >= 1 && d->emissionMaxParticles >= 1);
  // The cast widens the product before it is compared: 65536 systems of 65536 particles make
  // 4294967296, which a 32-bit int cannot hold and which could wrap to a value under the limit. As
  // both factors are at least 1 here, the bound on the product also bounds each of them.
  fuzz::check(static_cast<long long>(d->systemMaxEmissions) * d->emissionMaxParticles <=
              Description::MAX_PARTICLES);
  fuzz::check(d->textureFrames >= 1 && d->textureFrames <= Description::MAX_TEXTURE_FRAMES &&
              hgr::isPerfectSquare(d->textureFrames));
  // A NaN compares false with both limits, so it fails here too.
  fuzz::check(d->textureFrameRate >= 0.f && d->textureFrameRate <= 100.f);
  fuzz::check(d->textureAnimation >= 0 && d->textureAnimation <= 2);
  fuzz::check(d->textureView >= 0 && d->textureView <= 1);
  // This has to hold before normalize() below, since a vector of zero length has no direction to
  // scale.
  fuzz::check(hgr::isUsableDirection(d->particleUserNormal));
  // The user normal normalises to unit length.
  const math::float3 unit = d->particleUserNormal.normalize();
  // Float rounding keeps the length from being exactly 1, hence the tolerance. A NaN length fails
  // the comparison.
  fuzz::check(std::fabs(unit.length() - 1.f) < 1e-5f);

  // Every domain draws without fault.
  const hgr::ValueDomain* domains[] = {&d->systemRate,
                                       &d->systemStopTime,
                                       &d->systemLifeTime,
                                       &d->emissionRate,
                                       &d->emissionStopTime,
                                       &d->emissionLifeTime,
                                       &d->emissionPosition,
                                       &d->particleLifeTime,
                                       &d->particleStartVelocity,
                                       &d->particleStartPosition,
                                       &d->particleStartSize,
                                       &d->particleEndSize,
                                       &d->particleStartAlpha,
                                       &d->particleEndAlpha,
                                       &d->particleStartColor,
                                       &d->particleEndColor,
                                       &d->particleSpriteElasticity,
                                       &d->particleSpriteRotation,
                                       &d->particleSpriteStartRotationSpeed,
                                       &d->particleSpriteEndRotationSpeed};
  for (const hgr::ValueDomain* v : domains) {
    fuzz::check(v->type >= 0 && v->type < hgr::ValueDomain::TYPE_COUNT);
    fuzz::check(!v->hasDegenerateDirection());
    // The drawn vector is discarded: the call is made only so that a fault inside it shows.
    v->getRandomVector();
  }
  return 0;
}
