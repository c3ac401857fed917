// Particle systems: loading through the manager, copies, the frame table,
// the emission logic against a float32 model and drawing on OpenGL 1.
#include "hgr/ParticleSystem.h"
#include "ManagerTest.h"
#include "SceneFiles.h"
#include "gr/GraphicsException.h"
#include "gr/RenderState.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/support/RealContext.h"
#include "gr/support/RecordedContext.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "hgr/ParticleSystemDescription.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/LogCapture.h"
#include "support/Python.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace hgr;

namespace {

// The description of the model test: every drawn quantity a RANGE or a BOX,
// with the kill types given.
std::string modelText(const std::string& emissionKill, const std::string& systemKill) {
  // Many of these numbers stand again as constants in kRuntimeModel, such as 3 emissions, 8
  // particles, gravity 9.5 and the ranges of the draws. A change on one side needs the same change
  // on the other, or the comparison fails.
  return scenetest::joined({"SystemMaxEmissions = 3",
                            "SystemRate = constant 4",
                            "SystemStopTime = constant 1",
                            "SystemLifeTime = constant 5",
                            "EmissionMaxParticles = 8",
                            "EmissionRate = range 20 40",
                            "EmissionStopTime = range 0.3 0.6",
                            "EmissionLifeTime = constant 2",
                            "EmissionPosition = box -1 -1 0 1 1 0",
                            "ParticleLifeTime = range 0.2 0.9",
                            "ParticleStartVelocity = box -1 2 0 1 4 0",
                            "ParticleStartPosition = point 0 0.5 0",
                            "ParticleStartSize = range 0.1 0.2",
                            "ParticleEndSize = constant 0.4",
                            "ParticleStartAlpha = constant 1",
                            "ParticleEndAlpha = constant 0",
                            "ParticleStartColor = point 1 1 1",
                            "ParticleEndColor = point 1 1 1",
                            "ParticleSpriteElasticity = constant 0",
                            "ParticleSpriteRotation = range 0 1",
                            "ParticleSpriteStartRotationSpeed = constant 1",
                            "ParticleSpriteEndRotationSpeed = constant 0",
                            "Gravity = 9.5",
                            "Wind = 0.5 0 0.25",
                            "TextureFrameRate = 10",
                            "TextureFrames = 4",
                            "TextureAnimation = RANDOM",
                            "TextureView = CAMERAUP",
                            "EmissionLimitKill = " + emissionKill,
                            "SystemLimitKill = " + systemKill,
                            "ParticleUpdateAlways = true",
                            "TextureName = white.tga",
                            "ShaderName = sprite-alpha"});
}

// The emission logic of ParticleSystem::update for modelText, in float32.
const char* kRuntimeModel = R"PY(
MAXE = 3; MAXP = 8; FRAMES = 4.0
G = f(9.5); W = v(0.5, 0.0, 0.25)
def rng(D, a, b): return sample(D, 2, v(a, b))[0]
def box(D, *n): return sample(D, 6, v(*n))
def due(x, limit):
  if not x >= 1.0: return 0, x
  w = math.floor(x)
  return (int(w) if w < limit else limit), f(x - w)
class E: pass
class P: pass
class S:
  time = 0.0; pending = 0.0; stop = 1.0; life = 5.0; rate = 4.0; em = []
def kill_random(D, items):
  n = len(items); i = int(rng(D, 0.0, float(n)))
  if i >= n: i = n - 1
  items[i] = items[-1]; items.pop()
def start(D):
  if len(S.em) >= MAXE:
    if SKILL == "NONE": return
    if SKILL == "OLDEST": del S.em[0]
    else: kill_random(D, S.em)
  e = E(); e.time = 0.0; e.pending = 0.0; e.ps = []
  e.stop = rng(D, 0.3, 0.6); e.life = 2.0; e.rate = rng(D, 20, 40)
  e.origin = box(D, -1, -1, 0, 1, 1, 0)
  S.em.append(e)
def emit(D, e):
  if len(e.ps) >= MAXP:
    if EKILL == "NONE": return
    if EKILL == "OLDEST": del e.ps[0]
    else: kill_random(D, e.ps)
  p = P(); p.age = 0.0
  p.life = rng(D, 0.2, 0.9)
  p.vel = box(D, -1, 2, 0, 1, 4, 0)
  p.pos = add(e.origin, v(0, 0.5, 0))
  rng(D, 0.1, 0.2); rng(D, 0, 1); rng(D, 0, FRAMES)
  e.ps.append(p)
def update_emission(D, e, dt):
  emitting = e.time < e.stop
  e.time = f(e.time + dt)
  wind = mul(W, dt); fall = f(G * dt)
  kept = []
  for p in e.ps:
    p.age = f(p.age + dt)
    if p.age >= p.life: continue
    p.vel[1] = f(p.vel[1] - fall)
    p.vel = add(p.vel, wind)
    p.pos = add(p.pos, mul(p.vel, dt))
    kept.append(p)
  e.ps = kept
  if emitting: e.pending = f(e.pending + f(e.rate * dt))
  n, e.pending = due(e.pending, MAXP)
  for _ in range(n): emit(D, e)
def update(D, dt):
  if not dt > 0: return
  emitting = S.time < S.stop
  S.time = f(S.time + dt)
  for e in S.em: update_emission(D, e, dt)
  S.em = [e for e in S.em if not (e.time >= e.life and len(e.ps) == 0)]
  if emitting: S.pending = f(S.pending + f(S.rate * dt))
  n, S.pending = due(S.pending, MAXE)
  for _ in range(n): start(D)
D = Draws(int(sys.argv[1])); EKILL = sys.argv[2]; SKILL = sys.argv[3]
for a in sys.argv[4:]:
  update(D, f(float(a)))
  ps = [p for e in S.em for p in e.ps]
  print(len(S.em), len(ps), " ".join(repr(c) for p in ps for c in p.pos))
)PY";

// Loads through a manager on an OpenGL 1 context with every call recorded.
class ParticleSystemTest : public scenetest::ManagerTest {
protected:
  void writeFiles() override {
    folder.write("fx/smoke.txt", scenetest::baseText());
    folder.write("fx/smoke.tga", scenetest::tgaFile(2, 2, 0xFFFFFFFF));
  }
  // With textures left empty the texture is looked for beside the description. The name is taken
  // inside the temporary folder, the two folders are passed on as they are.
  lang::Ptr<ParticleSystem> get(const std::string& name, const std::string& textures = "",
                                const std::string& shaders = "") {
    return manager->getParticleSystem(path(name), textures.c_str(), shaders.c_str());
  }
};

} // namespace

TEST_F(ParticleSystemTest, TheFirstRequestGetsTheCachedSystemLaterOnesACopy) {
  lang::Ptr<ParticleSystem> first = get("fx/smoke.txt");
  ASSERT_TRUE(first);
  EXPECT_EQ(0x91, first->flags());
  EXPECT_STREQ(path("fx/smoke.txt").c_str(), first->name().c_str());
  ParticleSystem::Description* d = first->description();
  ASSERT_TRUE(d->texture && d->shader);
  EXPECT_EQ(0, first->emissions().size());
  EXPECT_EQ(4 * 16 * 0 + 0, first->particleCount());
  EXPECT_EQ(1.f, first->emitterFrame()(1, 2)); // third column: the user normal (0, 1, 0)
  EXPECT_EQ(10.f, first->stopTime());
  EXPECT_EQ(20.f, first->lifeTime());
  // Storage is reserved: every emission with room for all its particles.
  EXPECT_GE(first->emissions().capacity(), 4);
  // size() is still 0, so this looks at reserved storage behind the live elements: the fourth
  // emission has its block of particles before any emission starts.
  EXPECT_GE(first->emissions().data()[3].particles.capacity(), 16);

  const int descriptionRefs = d->referenceCount();
  // No file of this name was written. The request is answered from the entry of fx/smoke.txt, so
  // neither the folder nor the extension takes part in the lookup, only the name between them.
  lang::Ptr<ParticleSystem> copy = get("other/smoke.cfg");
  ASSERT_TRUE(copy);
  EXPECT_NE(first.get(), copy.get());
  EXPECT_EQ(d, copy->description());
  // The copy shares the description by one more reference; emissions and the drawing primitive are
  // its own and start out empty.
  EXPECT_EQ(descriptionRefs + 1, d->referenceCount());
  EXPECT_EQ(nullptr, copy->primitive());
  EXPECT_EQ(0, copy->emissions().size());
  EXPECT_EQ(0x91, copy->flags());
  EXPECT_EQ(1, manager->particleSystemEntries());
  EXPECT_EQ(1, context->statistics[gr::Context::Statistics::TEXTURES]);

  lang::Ptr<Node> clone = first->clone();
  EXPECT_NE(nullptr, dynamic_cast<ParticleSystem*>(clone.get()));

  lang::Array<gr::Shader*> shaders;
  first->getShaders(shaders);
  ASSERT_EQ(1, shaders.size());
  EXPECT_EQ(d->shader.get(), shaders[0]);
}

TEST_F(ParticleSystemTest, CopiesOfATreeCopyAsParticleSystems) {
  lang::Ptr<Node> root = new Node;
  lang::Ptr<ParticleSystem> a = get("fx/smoke.txt");
  lang::Ptr<ParticleSystem> b = get("fx/smoke.txt");
  a->linkTo(root);
  b->linkTo(a);
  // Node copies its children through clone(), so the particle systems keep their class at both
  // levels only if they override it, also for b, which is copied as a child of a.
  lang::Ptr<Node> copy = root->clone();
  ParticleSystem* a2 = dynamic_cast<ParticleSystem*>(copy->firstChild());
  ASSERT_NE(nullptr, a2);
  EXPECT_NE(nullptr, dynamic_cast<ParticleSystem*>(a2->firstChild()));
  EXPECT_EQ(a->description(), a2->description());
}

TEST_F(ParticleSystemTest, TheEmitterFrameIsOrthonormalWhateverTheNormalsLength) {
  // The third row has length 5, so 0 -3 4 becomes 0 -0.6 0.8. The tiny and the huge normal have
  // squared lengths of 1e-12 and 1e36, which a float32 can still hold.
  const struct {
    const char* line;
    math::float3 unit;
  } table[] = {{"ParticleUserNormal = 0 0 2", {0, 0, 1}},
               {"ParticleUserNormal = 0 1e-6 0", {0, 1, 0}},
               {"ParticleUserNormal = 0 -3 4", {0, -0.6f, 0.8f}},
               {"ParticleUserNormal = 1e18 0 0", {1, 0, 0}}};
  int n = 0;
  for (const auto& row : table) {
    SCOPED_TRACE(row.line);
    // Each row needs a file name of its own: the manager would answer a repeated name with a copy
    // that shares the first row's description.
    std::string name = "fx/n" + std::to_string(n++) + ".txt";
    folder.write(name, scenetest::edited({{"-- a puff", row.line}}));
    lang::Ptr<ParticleSystem> ps = manager->getParticleSystem(path(name), path("fx"), "");
    const math::float3x3& f = ps->emitterFrame();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float dot = 0.f;
        for (int k = 0; k < 3; ++k)
          dot += f(k, i) * f(k, j);
        EXPECT_NEAR(i == j ? 1.f : 0.f, dot, 1e-6f) << i << " " << j;
      }
    EXPECT_NEAR(row.unit.x, f(0, 2), 1e-6f);
    EXPECT_NEAR(row.unit.y, f(1, 2), 1e-6f);
    EXPECT_NEAR(row.unit.z, f(2, 2), 1e-6f);
  }
}

TEST_F(ParticleSystemTest, FrameTablesRunLeftToRightThenDown) {
  const struct {
    int frames;
    float size;
  } table[] = {{1, 1.f}, {4, 0.5f}, {16, 0.25f}, {25, 0.2f}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.frames);
    std::string name = "fx/f" + std::to_string(row.frames) + ".txt";
    folder.write(name, scenetest::withLine("TextureFrames",
                                           "TextureFrames = " + std::to_string(row.frames)));
    lang::Ptr<ParticleSystem> ps = manager->getParticleSystem(path(name), path("fx"), "");
    const ParticleSystem::Description& d = *ps->description();
    EXPECT_EQ(row.size, d.frameSize);
    ASSERT_EQ(2 * row.frames, d.frameOffsets.size());
    // Rounds instead of cutting off, so that a quotient just under 5 for the size 0.2f would still
    // give 5 frames in a row.
    const int perRow = int(std::lround(1.f / row.size));
    // With 16 frames, frame 7 is in column 7 % 4 = 3 and row 7 / 4 = 1, so its offsets are 0.75
    // and 0.25.
    for (int k = 0; k < row.frames; ++k) {
      EXPECT_FLOAT_EQ(row.size * float(k % perRow), d.frameOffsets[2 * k]);
      EXPECT_FLOAT_EQ(row.size * float(k / perRow), d.frameOffsets[2 * k + 1]);
    }
  }
}

TEST_F(ParticleSystemTest, DirectoryOverridesAndLoadFailures) {
  // The texture next to the override folder, not next to the description.
  folder.write("fx/lone.txt", scenetest::withLine("TextureName", "TextureName = only.tga"));
  folder.write("textures/only.tga", scenetest::tgaFile(4, 4, 0xFFFFFFFF));
  EXPECT_NE("", support::thrown<io::IOException>([&] { get("fx/lone.txt"); }));
  // The failed load leaves no entry, so the next request for the same name loads afresh with its
  // own folders.
  EXPECT_EQ(0, manager->particleSystemEntries());
  lang::Ptr<ParticleSystem> ps = get("fx/lone.txt", folder / "textures", "any/shaders");
  // only.tga is 4 pixels wide and smoke.tga 2, so the width tells which file was loaded.
  EXPECT_EQ(4, ps->description()->texture->getWidth());

  EXPECT_NE("", support::thrown<io::FileNotFoundException>([&] { get("fx/none.txt"); }));
  // Eight frames do not fill a square grid, unlike the 1, 4, 16 and 25 of the frame table test.
  folder.write("fx/bad.txt", scenetest::withLine("TextureFrames", "TextureFrames = 8"));
  EXPECT_NE("", support::thrown<io::IOException>([&] { get("fx/bad.txt"); }));
  folder.write("fx/noshader.txt", scenetest::withLine("ShaderName", ""));
  EXPECT_NE("", support::thrown<lang::Exception>([&] { get("fx/noshader.txt"); }));
  // Only lone.txt got in; the missing file, the bad frame count and the missing shader name each
  // left the cache as it was.
  EXPECT_EQ(1, manager->particleSystemEntries());

  // Without a manager the default one loads.
  EXPECT_EQ(nullptr, globals());
  lang::Ptr<ParticleSystem> own =
      new ParticleSystem(context, path("fx/smoke.txt"), nullptr, "", "");
  ASSERT_NE(nullptr, globals());
  EXPECT_TRUE(own->description()->texture);
}

namespace {

// A manager of another class: hands out what inner loads (nothing without
// one) and counts the requests.
class ForwardingManager : public ResourceManager {
public:
  explicit ForwardingManager(ResourceManager* inner) : inner_(inner) {}
  gr::Shader* getShader(const lang::String& name, int flags) override {
    ++requests;
    return inner_ ? inner_->getShader(name, flags) : nullptr;
  }
  gr::Texture* getTexture(const lang::String& name) override {
    ++requests;
    return inner_ ? inner_->getTexture(name) : nullptr;
  }
  gr::CubeTexture* getCubeTexture(const lang::String&) override { return nullptr; }
  ParticleSystem* getParticleSystem(const lang::String&, const lang::String&,
                                    const lang::String&) override {
    return nullptr;
  }
  int requests = 0;

private:
  lang::Ptr<ResourceManager> inner_;
};

} // namespace

TEST_F(ParticleSystemTest, WithoutAManagerTheHoldersOwnLoadsWhateverItsClass) {
  // The fixture destroyed the holder, and globals() gives null until this call; the manager can be
  // put in only afterwards.
  initGlobals();
  lang::Ptr<ForwardingManager> other = new ForwardingManager(manager);
  globals()->defaultResourceManager = other;
  lang::Ptr<ParticleSystem> ps = new ParticleSystem(context, path("fx/smoke.txt"), nullptr, "", "");
  EXPECT_EQ(2, other->requests);
  EXPECT_EQ(manager->getTexture(path("fx/smoke.tga")), ps->description()->texture.get());
  EXPECT_EQ(other.get(), globals()->defaultResourceManager.get());

  // One that answers with nothing is refused, not used.
  globals()->defaultResourceManager = new ForwardingManager(nullptr);
  // Texture and shader would both come back null here; the message shows that the texture is
  // looked at first.
  EXPECT_EQ("Failed to load texture " + std::string(path("fx/smoke.tga").c_str()),
            support::thrown<gr::GraphicsException>(
                [&] { new ParticleSystem(context, path("fx/smoke.txt"), nullptr, "", ""); }));
}

TEST_F(ParticleSystemTest, RenderWithoutEmissionsReturnsAtOnce) {
  lang::Ptr<ParticleSystem> ps = get("fx/smoke.txt");
  // Loading and setting up the context were recorded too, so the record has to be emptied before
  // the calls that count.
  gl.clear();
  support::LogCapture log;
  ps->render(context, nullptr, 0);
  EXPECT_TRUE(gl.calls().empty());
  EXPECT_EQ("", log.text());
  EXPECT_EQ(nullptr, ps->primitive());

  // With particles, on the wrong pass: nothing either.
  ps->update(0.6f);
  ps->update(0.1f);
  ASSERT_GT(ps->particleCount(), 0);
  ps->render(context, nullptr, 1);
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(ParticleSystemTest, UpdatesAgreeWithTheFloat32ModelAndNeverAllocate) {
  folder.write("fx/white.tga", scenetest::tgaFile(2, 2, 0xFFFFFFFF));
  // 0.95 s at once starts more emissions and particles than there is room for.
  const std::vector<float> dts = {0.05f, 0.1f,  0.016f, 0.95f, 0.f,   0.2f,  0.033f, 0.07f,
                                  0.12f, -1.f,  0.05f,  0.3f,  0.01f, 0.08f, 0.15f,  0.04f,
                                  0.06f, 0.09f, 0.25f,  0.5f,  0.7f,  0.3f,  0.02f};
  // Each of the three kill types is given to the emissions at least once, and the two runs of one
  // pair differ in the seed. The second run of a pair gets a copy from the manager's cache, as the
  // file name is the same.
  const struct {
    const char* emissionKill;
    const char* systemKill;
    unsigned seed;
  } runs[] = {{"RANDOM", "OLDEST", 3},
              {"RANDOM", "OLDEST", 1234},
              {"OLDEST", "RANDOM", 77},
              {"OLDEST", "RANDOM", 5},
              {"NONE", "NONE", 8}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.emissionKill) + " " + run.systemKill + " " +
                 std::to_string(run.seed));
    const std::string name = std::string("fx/model-") + run.emissionKill + "-" + run.systemKill;
    folder.write(name + ".txt", modelText(run.emissionKill, run.systemKill));
    lang::Ptr<ParticleSystem> ps = get(name + ".txt");
    // Has to be in place before the first update, since both sides must consume the same seeded
    // sequence from its start; one draw more or less in update shifts everything after it.
    scenetest::SeededDraws draws(run.seed);
    ps->restart();
    // The reserved blocks: emissions swap them but never make new ones.
    const ParticleSystem::Emission* storage = ps->emissions().data();
    // A multiset compares which blocks exist and not which slot holds them, because removing an
    // emission may exchange blocks between slots. All three slots are read, also those beyond
    // size().
    auto blocks = [&] {
      std::multiset<const ParticleSystem::Particle*> b;
      for (int i = 0; i < 3; ++i)
        b.insert(storage[i].particles.data());
      return b;
    };
    const auto reserved = blocks();

    std::vector<std::string> args{std::to_string(run.seed), run.emissionKill, run.systemKill};
    char buf[32];
    for (float dt : dts) {
      // Nine significant digits are enough to bring a float32 back exactly, so the model works
      // with the same time steps.
      std::snprintf(buf, sizeof buf, "%.9g", dt);
      args.push_back(buf);
    }
    // The model uses Draws, sample and the helpers f, v, add and mul, so the shared pieces must
    // come first. Its arguments are the seed, the two kill types and then the time steps.
    std::vector<std::string> lines = support::pythonLines(
        std::string(scenetest::pythonDraws()) + scenetest::pythonSamplers() + kRuntimeModel, args);
    // The model prints a line even for steps of 0 or less, where nothing moves, so the counts must
    // match. This also guards the indexing of lines below.
    ASSERT_EQ(dts.size(), lines.size()) << "python3 model did not run";

    int most = 0;
    // The fourth step shows the limit: 0.166 s at rate 4 have left 0.664 pending, 0.95 s add 3.8,
    // and of the 4 emissions due in 4.464 only 3 start. The rest of 0.464 stays, the fourth
    // emission is dropped.
    for (size_t step = 0; step < dts.size(); ++step) {
      ps->update(dts[step]);
      std::vector<double> expected = support::numbersOf(lines[step]);
      ASSERT_GE(expected.size(), 2u);
      ASSERT_EQ(int(expected[0]), ps->emissions().size()) << "step " << step;
      ASSERT_EQ(int(expected[1]), ps->particleCount()) << "step " << step;
      // Two counts and then x, y and z of each particle: a line for 2 particles has 8 numbers.
      ASSERT_EQ(expected.size(), size_t(2 + 3 * ps->particleCount()));
      size_t at = 2;
      // Emissions and particles are compared in storage order, so removal has to leave the same
      // order as the model: OLDEST closes the gap, RANDOM moves the last one into it.
      for (const ParticleSystem::Emission& e : ps->emissions())
        for (const ParticleSystem::Particle& p : e.particles) {
          // The comparison is exact, since the model rounds to float32 as it goes. Even a
          // regrouping of the sums in update that looks harmless can change the last bit and fail
          // here.
          EXPECT_EQ(float(expected[at]), p.position.x) << "step " << step;
          EXPECT_EQ(float(expected[at + 1]), p.position.y) << "step " << step;
          EXPECT_EQ(float(expected[at + 2]), p.position.z) << "step " << step;
          at += 3;
        }
      most = std::max(most, ps->particleCount());
      ASSERT_EQ(storage, ps->emissions().data());
      ASSERT_TRUE(reserved == blocks());
    }
    // There is room for 3 times 8, so 24; a run that stays below 16 would hardly touch the limits
    // this test is for.
    EXPECT_GE(most, 16); // emissions filled up
  }
}

namespace {

class ParticleReadbackTest : public grtest::RealContextTest {
protected:
  ParticleReadbackTest() : RealContextTest(64, 64) {}
  void prepare() override { destroyGlobals(); }
  void TearDown() override {
    manager.reset();
    destroyGlobals();
  }

  // One white particle of size 2 standing still at the origin; extra lines
  // go at the top of the description.
  lang::Ptr<ParticleSystem> single(const std::string& extra) {
    // Counts through all tests, so that no name comes twice; the manager would answer a known name
    // from its cache, without the new extra lines.
    static int files = 0;
    const std::string name = "fx/single" + std::to_string(files++) + ".txt";
    // Room for one emission and one particle keeps the picture to a single quad, and lifetimes of
    // 5 and 4 seconds outlast the 0.3 seconds of updates.
    folder.write(
        name, scenetest::edited({{"-- a puff", extra},
                                 {"SystemMaxEmissions", "SystemMaxEmissions = 1"},
                                 {"SystemRate", "SystemRate = constant 10"},
                                 {"EmissionMaxParticles", "EmissionMaxParticles = 1"},
                                 {"EmissionRate", "EmissionRate = constant 10"},
                                 {"EmissionLifeTime", "EmissionLifeTime = constant 5"},
                                 {"EmissionPosition", "EmissionPosition = point 0 0 0"},
                                 {"ParticleLifeTime", "ParticleLifeTime = constant 4"},
                                 {"ParticleStartVelocity", "ParticleStartVelocity = point 0 0 0"},
                                 {"ParticleStartSize", "ParticleStartSize = constant 2"},
                                 {"ParticleEndSize", "ParticleEndSize = constant 2"},
                                 {"ParticleEndAlpha", "ParticleEndAlpha = constant 1"},
                                 {"ParticleStartColor", "ParticleStartColor = point 1 1 1"},
                                 {"ParticleSpriteRotation", "ParticleSpriteRotation = constant 0"},
                                 {"ParticleSpriteStartRotationSpeed",
                                  "ParticleSpriteStartRotationSpeed = constant 0"},
                                 {"Gravity", "Gravity = 0"},
                                 {"Wind", "Wind = 0 0 0"},
                                 {"TextureFrames", "TextureFrames = 1"},
                                 {"TextureName", "TextureName = white.tga"}}));
    folder.write("fx/white.tga", scenetest::tgaFile(2, 2, 0xFFFFFFFF));
    if (!manager)
      manager = new DefaultResourceManager(&context());
    lang::Ptr<ParticleSystem> ps = manager->getParticleSystem((folder / name).c_str(), "", "");
    // At rate 10, 0.15 s make 1.5 due: one starts and 0.5 is carried on. The emission does not
    // emit in the update that starts it, so a second one is needed.
    ps->update(0.15f); // the emission starts
    ps->update(0.15f); // and emits its particle
    EXPECT_EQ(1, ps->particleCount());
    return ps;
  }
  // Looking down -z from z = 5 at x, y in [-4, 4]: a particle of size 2 at
  // the origin is a square of 16 pixels in the middle.
  static Camera camera() {
    Camera camera;
    camera.viewTransform(2, 3) = -5.f;
    camera.projection.setIdentity();
    // x from -4 to 4 becomes -1 to 1, so a size of 2 covers 0.5 of 2, a quarter of 64 pixels.
    // There is no perspective in this matrix: depth does not change the size.
    camera.projection(0, 0) = 0.25f;
    camera.projection(1, 1) = 0.25f;
    // The origin lies at z = -5 after the view, which gives -0.5 and so stays between the clip
    // planes at -1 and 1.
    camera.projection(2, 2) = 0.1f;
    return camera;
  }
  void clear() {
    // The clip rectangle is opened to the whole target first, and opaque black leaves each pixel
    // below the threshold that lit pixels have to pass.
    gr::RenderState& state = context().getRenderState();
    state.clipRect[0] = state.clipRect[1] = 0;
    state.clipRect[2] = state.clipRect[3] = 64;
    context().clear(0xFF000000, true, true, true);
  }
  // The width and height of the lit pixels' bounding box; 0 x 0 for none.
  static std::pair<int, int> litBox() {
    std::vector<unsigned char> rgba = grtest::readPixels(64, 64);
    int x0 = 64, y0 = 64, x1 = -1, y1 = -1;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (rgba[(size_t(y) * 64 + size_t(x)) * 4] > 128) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    // Both ends are lit pixels, so columns 24 to 39 count as 39 - 24 + 1 = 16.
    return {x1 - x0 + 1, y1 - y0 + 1};
  }

  support::TempFolder folder;
  lang::Ptr<DefaultResourceManager> manager;
};

bool same(const math::float4x4& a, const math::float4x4& b) {
  // Compares exactly: matrices that were saved and put back must not differ by any rounding.
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i])
      return false;
  return true;
}

} // namespace

TEST_F(ParticleReadbackTest, ParticlesShowWhereTheyAreAndNowhereElse) {
  gr::GL1_Context& c = context();
  folder.write("fx/puff.txt",
               scenetest::edited(
                   {{"SystemMaxEmissions", "SystemMaxEmissions = 2"},
                    {"SystemRate", "SystemRate = constant 10"},
                    {"SystemStopTime", "SystemStopTime = constant 0.2"},
                    {"EmissionMaxParticles", "EmissionMaxParticles = 6"},
                    {"EmissionRate", "EmissionRate = constant 40"},
                    {"EmissionStopTime", "EmissionStopTime = constant 0.3"},
                    {"EmissionLifeTime", "EmissionLifeTime = constant 5"},
                    {"EmissionPosition", "EmissionPosition = box -2 -2 0 2 2 0"},
                    {"ParticleLifeTime", "ParticleLifeTime = constant 4"},
                    {"ParticleStartVelocity", "ParticleStartVelocity = box -0.5 -0.5 0 0.5 0.5 0"},
                    {"ParticleStartSize", "ParticleStartSize = constant 0.5"},
                    {"ParticleEndSize", "ParticleEndSize = constant 0.5"},
                    {"ParticleEndAlpha", "ParticleEndAlpha = constant 1"},
                    {"ParticleStartColor", "ParticleStartColor = point 1 1 1"},
                    {"Gravity", "Gravity = 0"},
                    {"Wind", "Wind = 0 0 0"},
                    {"TextureFrames", "TextureFrames = 1"},
                    {"TextureName", "TextureName = white.tga"}}));
  folder.write("fx/white.tga", scenetest::tgaFile(2, 2, 0xFFFFFFFF));
  manager = new DefaultResourceManager(&c);
  lang::Ptr<ParticleSystem> ps =
      manager->getParticleSystem((folder / "fx/puff.txt").c_str(), "", "");
  scenetest::SeededDraws draws(9);
  // Each step of 0.05 s makes 40 * 0.05 = 2 particles due in an emission, which soon fills its
  // room for 6.
  for (int i = 0; i < 8; ++i)
    ps->update(0.05f);
  ASSERT_GT(ps->particleCount(), 4);

  const Camera view = camera();
  clear();
  ps->render(&c, &view, ps->description()->shader->getPass());
  ASSERT_TRUE(ps->primitive());
  std::vector<unsigned char> rgba = grtest::readPixels(64, 64);

  auto lit = [&](int x, int y) {
    const unsigned char* p = &rgba[(size_t(y) * 64 + size_t(x)) * 4];
    return p[0] > 128 && p[1] > 128 && p[2] > 128;
  };
  std::vector<std::pair<float, float>> centres;
  for (const ParticleSystem::Emission& e : ps->emissions())
    for (const ParticleSystem::Particle& p : e.particles) {
      // Camera and viewport by hand: x = 2 gives (0.5 + 1) * 32 = 48 and y = 2 gives (1 - 0.5) *
      // 32 = 16, so row 0 of the pixels is the top.
      float px = (p.position.x * 0.25f + 1.f) * 32.f, py = (1.f - p.position.y * 0.25f) * 32.f;
      centres.push_back({px, py});
      EXPECT_TRUE(lit(int(px), int(py))) << px << ", " << py;
    }
  // A pixel more than a quad's half diagonal from every centre stays dark.
  int dark = 0;
  // A quad of size 0.5 is 4 pixels wide with a half diagonal of about 2.83; one pixel more makes
  // 3.83, so beyond 4 no quad can reach, however it is turned. Every third pixel both ways gives
  // 22 * 22 = 484 samples.
  for (int y = 0; y < 64; y += 3)
    for (int x = 0; x < 64; x += 3) {
      bool far = true;
      for (const auto& ctr : centres)
        far = far && std::hypot(x + 0.5f - ctr.first, y + 0.5f - ctr.second) > 4.f;
      if (far) {
        EXPECT_FALSE(lit(x, y)) << x << ", " << y;
        ++dark;
      }
    }
  EXPECT_GT(dark, 100);
}

TEST_F(ParticleReadbackTest, QuadsAlignedToTheUserNormalKeepTheirSizeWhateverItsLength) {
  // The empty entry draws without alignment for comparison. The others all point along z at the
  // camera, so the quad is seen face on; were it scaled by the normal's length, 2 would give 32
  // pixels and 0.25 only 4.
  const char* const normals[] = {"", "ParticleUserNormal = 0 0 1", "ParticleUserNormal = 0 0 2",
                                 "ParticleUserNormal = 0 0 0.25", "ParticleUserNormal = 0 0 40"};
  for (const char* normal : normals) {
    SCOPED_TRACE(normal);
    lang::Ptr<ParticleSystem> ps = single(std::string("ParticleAlignedToUserNormal = ") +
                                          (*normal ? "true" : "false") + "\n" + normal);
    const Camera view = camera();
    clear();
    ps->render(&context(), &view, ps->description()->shader->getPass());
    const std::pair<int, int> box = litBox();
    // One pixel of leeway for where the edges fall in rasterising.
    EXPECT_NEAR(16, box.first, 1);
    EXPECT_NEAR(16, box.second, 1);
  }
}

// The caller's world, view and projection survive the drawing, whatever
// the orientation, and a 2-D batch left pending does not take the
// particles' own.
TEST_F(ParticleReadbackTest, TheCallersTransformsComeBack) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    gr::GL1_Context& c = context();
    c.setOrientation(orientation);
    lang::Ptr<ParticleSystem> ps = single("");
    // Values that neither an identity nor the camera below has, so a matrix that was reset or left
    // behind by the drawing shows up.
    math::float4x4 world, view, projection;
    world.setIdentity();
    world(0, 3) = 3.f;
    view.setIdentity();
    view(1, 1) = 2.f;
    projection.setIdentity();
    projection(2, 2) = -0.5f;
    projection(0, 3) = 0.25f;
    c.setWorldMatrix(world);
    c.setViewMatrix(view);
    c.setProjectionTransform(projection);
    const math::float4x4 loaded = c.getProjectionTransform(); // with the turn
    clear();
    c.fillRect(0xFF000000, 0, 0, 1, 1); // black: pending, and invisible

    const Camera cam = camera();
    ps->render(&c, &cam, ps->description()->shader->getPass());
    const std::pair<int, int> box = litBox();
    EXPECT_NEAR(16, box.first, 1);
    EXPECT_NEAR(16, box.second, 1);

    EXPECT_TRUE(same(world, c.getWorldMatrix()));
    EXPECT_TRUE(same(view, c.getViewMatrix()));
    EXPECT_TRUE(same(loaded, c.getProjectionTransform()));
    // The context keeps the projection as it was given as well as the turned one, and both have to
    // come back.
    EXPECT_TRUE(same(projection, c.getTransforms().projection));
    // What OpenGL holds, column by column.
    GLfloat gl[16];
    // Asks OpenGL itself, since the context's own copies could be right while the loaded matrix is
    // not. OpenGL stores by columns, so row 0, column 3 is found at index 12.
    gr::gl1::gl.GetFloatv(GL_PROJECTION_MATRIX, gl);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(loaded(r, k), gl[k * 4 + r]) << r << " " << k;
  }
}
