// Particle effects: seeded spawns against the Python model, limits, life and
// drawing.
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RecordingContext.h"
#include "game/Resources.h"
#include "game/VolmFixtures.h"
#include "particles/ParticleEffects.h"
#include "platform/Rand.h"
#include "res/FixedRegistry.h"
#include "support/Tools.h"

namespace {

// particleTable.particles as plain records; counts the reads.
class FakeTable : public ParticleTable {
public:
  // Keyed by effect name. A test fills it before the burst that needs the entry, since the lookup
  // happens inside addParticles.
  std::map<std::string, ParticleSystemData> effects;
  int reads = 0;

  void readEffect(const lang::String& name, ParticleSystemData& effect) override {
    // The count goes up before the lookup, so a read that ends in the exception below is counted
    // too.
    ++reads;
    auto it = effects.find(name.c_str());
    if (it == effects.end())
      lang::throwException(lang::Exception(lang::Format("no effect {0}", name)));
    effect = it->second;
  }
};

// The sprites are named s0, s1 and so on, so a test can tell from a particle's sprite name which
// list index was picked. The ranges set here are repeated as literal text in the request of
// Spawn.MatchesTheModel; a change to one must be made in the other as well.
ParticleSystemData effect(int sprites, bool animated) {
  ParticleSystemData e;
  for (int i = 0; i < sprites; ++i)
    e.sprites.add(("s" + std::to_string(i)).c_str());
  e.sheet = "menu";
  e.animated = animated;
  e.minVel = 1.f;
  e.maxVel = 5.f;
  e.minAngleVel = -2.f;
  e.maxAngleVel = 2.f;
  e.minScaleBegin = 0.5f;
  e.maxScaleBegin = 1.f;
  e.minScaleEnd = 0.1f;
  e.maxScaleEnd = 0.2f;
  e.lifeTime = 1.f;
  return e;
}

struct SpawnCase {
  unsigned seed;
  float count, x, y, width, height, angle;
  int sprites;
  bool animated;
};

// GoogleTest finds this by argument-dependent lookup and prints the seed for a failing case
// instead of the struct's raw bytes.
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class Spawn : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(Spawn, MatchesTheModel) {
  const SpawnCase& c = GetParam();
  FakeTable table;
  table.effects["e"] = effect(c.sprites, c.animated);
  ParticleEffects particles(nullptr, &table);
  // Limits far above the counts of the cases keep the bursts uncut, so that the model needs to
  // know nothing about limits.
  particles.setSoftLimit(1000, 0.5f);
  particles.setHardLimit(1000);
  // Seeding comes directly before the burst: a draw in between would shift the numbers that follow
  // and part the particles from the model's.
  platform::crtSrand(c.seed);
  particles.addParticles("e", c.count, c.x, c.y, c.width, c.height, c.angle);

  char request[512];
  // Nine significant digits are enough to carry a float through text and back unchanged, so the
  // model computes from the same inputs.
  std::snprintf(request, sizeof request,
                "spawn %u %.9g %.9g %.9g %.9g %.9g %.9g 1 5 -2 2 0.5 1 0.1 0.2 %d %d", c.seed,
                c.count, c.x, c.y, c.width, c.height, c.angle, c.sprites, c.animated ? 1 : 0);
  std::vector<std::string> lines = support::toolLines("particle_reference.py", {request});
  // An assertion rather than an expectation, because the loop below uses the line number as index
  // into the particle list.
  ASSERT_EQ(static_cast<int>(lines.size()), particles.particles().size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<double> v = support::numbersOf(lines[i]);
    ASSERT_EQ(v.size(), 9u);
    const Particle& p = particles.particles()[static_cast<int>(i)];
    const float got[8] = {p.x, p.y, p.velocityX, p.velocityY,
                          p.angle, p.angularVelocity, p.scaleBegin, p.scaleEnd};
    // The tolerance grows with the value: about 0.001 at 100, and still 0.00001 at 0, where a
    // purely relative one would demand equality.
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(got[k], v[k], 1e-5 * (1 + std::fabs(v[k]))) << "particle " << i << " field " << k;
    // The ninth number of a line is the model's sprite index; 2 stands for the name s2.
    EXPECT_EQ(p.sprite.spriteName(), ("s" + std::to_string(int(v[8]))).c_str());
    EXPECT_EQ(p.scale, p.scaleBegin);
    EXPECT_EQ(p.frame, 1);
  }
  // The draws that follow: 8 per animated particle, 9 otherwise.
  const int perParticle = c.animated ? 8 : 9;
  // The generator is run past the draws the burst should have made, and the number after them is
  // kept. Three particles without animation, for example, mean 27 draws to skip, and the 28th is
  // the one compared.
  platform::crtSrand(c.seed);
  for (size_t i = 0; i < lines.size() * perParticle; ++i)
    platform::crtRand();
  int next = platform::crtRand();
  platform::crtSrand(c.seed);
  // The same burst from the same seed must leave the generator at exactly that point, so a draw
  // too many or too few shows even when the particles' fields agree. The new particles join the
  // earlier ones, which the limit of 1000 leaves room for.
  particles.addParticles("e", c.count, c.x, c.y, c.width, c.height, c.angle);
  EXPECT_EQ(platform::crtRand(), next);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Spawn,
                         ::testing::Values(SpawnCase{7, 2.5f, 100, -50, 40, 20, 0.5f, 3, false},
                                           SpawnCase{12345, 6, -20, -300, 10, 60, -2.f, 5, false},
                                           SpawnCase{99, 4, 0, -10, 8, 8, 0.f, 4, true},
                                           SpawnCase{1, 0.3f, 5, -5, 0, 0, 0.f, 1, false}));

// A burst of count is asked for while live particles exist already; spawned is how many may be
// added.
struct LimitCase {
  int live;
  float count;
  int spawned;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.live << " live, " << c.count; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, CutBursts) {
  const LimitCase& c = GetParam();
  FakeTable table;
  table.effects["e"] = effect(1, false);
  ParticleEffects particles(nullptr, &table);
  // Wide limits let the live particles in uncut. The tight ones are set only afterwards, so they
  // act on the second burst alone.
  particles.setSoftLimit(1000, 0.5f);
  particles.setHardLimit(1000);
  particles.addParticles("e", static_cast<float>(c.live), 0, -10, 1, 1, 0);
  particles.setSoftLimit(40, 0.5f);
  particles.setHardLimit(125);
  particles.addParticles("e", c.count, 0, -10, 1, 1, 0);
  EXPECT_EQ(particles.particles().size() - c.live, c.spawned);
}

// With 30 live, a burst of 20 would pass the soft limit of 40 and is halved to 10. With 120 live
// the half is still 10, but the hard limit of 125 leaves room for 5. At 130 the room is negative
// and must count as 0, with no live particle removed. A count of 0.3 still gives one particle, a
// count of 0 none.
INSTANTIATE_TEST_SUITE_P(Bursts, Limits,
                         ::testing::Values(LimitCase{30, 20, 10}, LimitCase{120, 20, 5},
                                           LimitCase{125, 20, 0}, LimitCase{130, 1, 0},
                                           LimitCase{0, 0.3f, 1}, LimitCase{0, 0, 0}));

TEST(Particles, EffectsReadOnceAndEmptyListsSpawnNothing) {
  FakeTable table;
  table.effects["e"] = effect(2, false);
  table.effects["none"] = effect(0, false);
  ParticleEffects particles(nullptr, &table);
  particles.addParticles("e", 1, 0, -10, 1, 1, 0);
  particles.addParticles("e", 1, 0, -10, 1, 1, 0);
  EXPECT_EQ(table.reads, 1);
  particles.addParticles("none", 3, 0, -10, 1, 1, 0);
  EXPECT_EQ(particles.particles().size(), 2);
  EXPECT_THROW(particles.addParticles("unknown", 1, 0, 0, 1, 1, 0), lang::Exception);
  particles.addParticles("e", 0, 0, 0, 1, 1, 0); // nothing to spawn: no read
  // The three reads are those of "e", "none" and "unknown": an effect without sprites is read
  // before it turns out to spawn nothing, and the failed read counts as well.
  EXPECT_EQ(table.reads, 3);
}

TEST(Particles, AnimationAndLife) {
  FakeTable table;
  ParticleSystemData e = effect(4, true);
  // Without a starting velocity gravity alone moves the particle, so nine steps of 0.1 at 10 must
  // give the velocity of 9 checked below. The start at y -1000 keeps it far above the ground
  // meanwhile.
  e.minVel = e.maxVel = 0.f;
  e.gravityY = 10.f;
  table.effects["e"] = e;
  ParticleEffects particles(nullptr, &table);
  particles.addParticles("e", 1, 0, -1000, 0, 0, 0);
  EXPECT_EQ(particles.particles()[0].sprite.spriteName(), "s0");
  std::vector<int> frames;
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) {
    particles.update(0.1f);
    frames.push_back(particles.particles()[0].frame);
    names.push_back(particles.particles()[0].sprite.spriteName().c_str());
  }
  // Frame f shows while (f - 1) / 4 < t <= f / 4 of the lifetime.
  EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 4, 4}));
  // Frames count from 1 and sprites from 0, so frame 4 shows s3.
  EXPECT_EQ(names[8], "s3");
  const Particle& p = particles.particles()[0];
  EXPECT_NEAR(p.velocityY, 9.f, 1e-4f);
  EXPECT_NEAR(p.scale, p.scaleBegin + 0.9f * (p.scaleEnd - p.scaleBegin), 1e-5f);
  // The age goes from 0.9 to 1.1, past the lifetime of 1. The reference p points into the list, so
  // it has to be read before this update removes its particle.
  particles.update(0.2f); // past its lifetime
  EXPECT_EQ(particles.particles().size(), 0);
}

// A lifetime without end (1/0 or 0/0 in particles.lua) keeps an animated
// particle alive on its first frame.
TEST(Particles, AnimationWithoutAFiniteLifetime) {
  for (float lifeTime : {INFINITY, NAN}) {
    FakeTable table;
    ParticleSystemData e = effect(3, true);
    e.lifeTime = lifeTime;
    table.effects["e"] = e;
    ParticleEffects particles(nullptr, &table);
    particles.addParticles("e", 1, 0, -1000, 0, 0, 0);
    // The steps add up to 2.5 seconds, well past the lifetime of 1 that effect() sets by default.
    for (int i = 0; i < 5; ++i)
      particles.update(0.5f);
    ASSERT_EQ(particles.particles().size(), 1) << lifeTime;
    EXPECT_EQ(particles.particles()[0].frame, 1) << lifeTime;
    EXPECT_EQ(particles.particles()[0].sprite.spriteName(), "s0") << lifeTime;
  }
}

TEST(Particles, BelowTheGroundOrExpiredGoInOrder) {
  FakeTable table;
  ParticleSystemData e = effect(1, false);
  e.minVel = e.maxVel = 0.f;
  table.effects["e"] = e;
  ParticleEffects particles(nullptr, &table);
  // Five particles come in one by one; a factor of 1 and a limit of 100 make sure that none is
  // held back.
  particles.setSoftLimit(100, 1.f);
  const float ys[] = {-10, 5, -20, 1, -30};
  for (float y : ys)
    particles.addParticles("e", 1, 0, y, 0, 0, 0);
  // y grows downwards and the ground is at 0, so the particles at 5 and 1 go. The step is far
  // shorter than the lifetime, which leaves the ground as the only reason for removal.
  particles.update(0.01f);
  ASSERT_EQ(particles.particles().size(), 3);
  EXPECT_EQ(particles.particles()[0].y, -10.f);
  EXPECT_EQ(particles.particles()[1].y, -20.f);
  EXPECT_EQ(particles.particles()[2].y, -30.f);
}

// Drawing skips particles without a sheet or sprite and of scale 0, and
// follows a sheet that is released and loaded again.
TEST(Particles, DrawingFollowsTheRegistry) {
  gametest::VolmFixtures fixtures("resources.json");
  ASSERT_TRUE(fixtures.made());
  gametest::RecordingContext context;
  game::Resources resources(&context);
  resources.setPath(fixtures.folder().c_str());
  FakeTable table;
  ParticleSystemData e = effect(1, false);
  e.sprites[0] = "play";
  e.minVel = e.maxVel = 0.f;
  table.effects["e"] = e;
  ParticleSystemData other = e;
  other.sheet = "nosuch";
  table.effects["nosheet"] = other;
  ParticleSystemData flat = e;
  // No update runs in this test, so the starting scale of 0 is still the particle's scale when it
  // is drawn.
  flat.minScaleBegin = flat.maxScaleBegin = 0.f;
  table.effects["flat"] = flat;
  FixedRegistry registry(resources);
  ParticleEffects particles(&registry, &table);
  const Camera camera;

  // All three particles spawn although no sheet is loaded, as the sheet matters only when drawing.
  // Only the first can ever become visible here.
  particles.addParticles("e", 1, 30, -40, 0, 0, 0);
  particles.addParticles("nosheet", 1, 30, -40, 0, 0, 0);
  particles.addParticles("flat", 1, 30, -40, 0, 0, 0);
  particles.render(&context, camera); // no sheet loaded yet
  EXPECT_TRUE(context.draws.empty());

  resources.createSpriteSheet("gfx/menu.dat", false);
  particles.render(&context, camera);
  ASSERT_EQ(context.draws.size(), 1u);
  // The render state still holds what the single draw left in it, which shows that the particle's
  // own angle and scale were used.
  const Particle& p = particles.particles()[0];
  EXPECT_EQ(context.getRenderState().angle, p.angle);
  EXPECT_EQ(context.getRenderState().pivotX, 10.f); // the sprite's pivot
  EXPECT_EQ(context.getRenderState().scaleX, p.scale);

  // The particles outlive their sheet. Drawing must look it up anew, or it would use sprites that
  // went with the released sheet.
  resources.releaseSpriteSheet("menu");
  context.draws.clear();
  particles.render(&context, camera);
  EXPECT_TRUE(context.draws.empty());
  resources.createSpriteSheet("gfx/menu.dat", false);
  particles.render(&context, camera);
  EXPECT_EQ(context.draws.size(), 1u);
}

} // namespace
