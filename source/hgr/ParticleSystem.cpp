/*
 * Simulates a particle effect read from a description file and draws it as quads in view space. A
 * system starts emissions and each emission emits particles; update() ages both, drops what has
 * expired and turns rate times dt into whole new ones, carrying the fraction to the next step.
 * render() acts only in the shader's own pass, where drawParticles() has buildQuads() fill the
 * vertex arrays, then uploads and draws them. Copies share the description, with its texture and
 * shader, but run their own emissions. initStorage() and restart() rely on a description that has
 * been read, so load() calls them last.
 */
#include "hgr/ParticleSystem.h"

#include "gr/Context.h"
#include "gr/GraphicsException.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/ShaderEndGuard.h"
#include "gr/ShaderPassEndGuard.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystemDescription.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "math/float4x4.h"
#include "math/random.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace hgr {

namespace {

// Longest directory kept.
const int MAX_DIRECTORY = 249;

// An empty directory means the one that holds the particle file.
lang::String directoryOr(const lang::String& given, const lang::String& fileName) {
  lang::String dir = given.empty() ? lang::String(io::PathName(fileName).parent().path()) : given;
  return dir.length() > MAX_DIRECTORY ? dir.substring(0, MAX_DIRECTORY) : dir;
}

// Applies only the 3 x 3 part, without translation, as directions such as axes and velocities
// need; point() adds the translation for positions.
math::float3 linear(const math::float3x4& m, const math::float3& v) {
  return math::float3(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
                      m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                      m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

math::float3 point(const math::float3x4& m, const math::float3& v) {
  return linear(m, v) + math::float3(m(0, 3), m(1, 3), m(2, 3));
}

// a * b, both 3 x 4 with an implied last row (0, 0, 0, 1).
math::float3x4 compose(const math::float3x4& a, const math::float3x4& b) {
  math::float3x4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // With the implied last row, b(3, j) is 1 for j = 3 and 0 otherwise, so the translation of a
      // enters only the last column.
      float s = j == 3 ? a(i, 3) : 0.f;
      for (int k = 0; k < 3; ++k)
        s += a(i, k) * b(k, j);
      r(i, j) = s;
    }
  return r;
}

// Puts back the transforms that a context had when the guard was made.
class TransformsGuard {
public:
  explicit TransformsGuard(gr::Context& context)
      : context_(context), saved_(context.getTransforms()) {}
  // Being a destructor, this also runs when drawing leaves by an exception.
  ~TransformsGuard() { context_.setTransforms(saved_); }
  TransformsGuard(const TransformsGuard&) = delete;
  TransformsGuard& operator=(const TransformsGuard&) = delete;

private:
  gr::Context& context_;
  const gr::Context::Transforms saved_;
};

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128. The negated test
// sends NaN to 0 as well, before the cast could see it.
uint8_t toByte(float v) {
  if (!(v > 0.f))
    return 0;
  return v >= 1.f ? 255 : static_cast<uint8_t>(v * 255.f + 0.5f);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

// A failed texture or shader load throws out of load(), so a constructed system has both.
ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& fileName,
                               ResourceManager* manager, const lang::String& textureDirectory,
                               const lang::String& shaderDirectory)
    : description_(new Description), time_(0.f), renderMark_(0.f), pending_(0.f), stopTime_(0.f),
      lifeTime_(0.f), rate_(0.f) {
  setClassNumber(CLASS_PARTICLESYSTEM);
  load(context, fileName, manager, textureDirectory, shaderDirectory);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Visual(other), description_(other.description_), emissions_(other.emissions_),
      time_(other.time_), renderMark_(other.renderMark_), pending_(other.pending_),
      stopTime_(other.stopTime_), lifeTime_(other.lifeTime_), rate_(other.rate_),
      emitterFrame_(other.emitterFrame_) {
  initStorage();
  restart();
  // restart() has just rebuilt the frame from the description, so the source's frame is set once
  // more.
  emitterFrame_ = other.emitterFrame_;
}

ParticleSystem::~ParticleSystem() {}

Node* ParticleSystem::clone() const { return new ParticleSystem(*this); }

void ParticleSystem::load(gr::Context* context, const lang::String& fileName,
                          ResourceManager* manager, const lang::String& textureDirectory,
                          const lang::String& shaderDirectory) {
  setName(fileName);
  const lang::String textureDir = directoryOr(textureDirectory, fileName);
  const lang::String shaderDir = directoryOr(shaderDirectory, fileName);

  lang::Ptr<io::FileInputStream> in = new io::FileInputStream(fileName);
  Description& d = *description_;
  d.read(*in, fileName);
  // Validated before initStorage() takes array sizes and frame counts from it.
  d.validate(fileName);

  if (!manager)
    manager = DefaultResourceManager::getDefault(context);
  // Another manager's class may answer with nothing rather than throw.
  const lang::String texture = io::PathName(textureDir, d.textureName).path();
  d.texture = manager->getTexture(texture);
  if (!d.texture)
    gr::throwGraphicsException(
        gr::GraphicsException(lang::Format("Failed to load texture {0}", texture)));
  const lang::String shader = io::PathName(shaderDir, d.shaderName).path();
  d.shader = manager->getShader(shader, 0);
  if (!d.shader)
    gr::throwGraphicsException(
        gr::GraphicsException(lang::Format("Failed to load shader {0}", shader)));
  d.shader->setTexture("BASEMAP", d.texture);
  initStorage();
  restart();
}

void ParticleSystem::initStorage() {
  Description& d = *description_;
  // Both levels are sized to their maxima here; the kill rules later keep the counts within the
  // same limits.
  emissions_.resize(d.systemMaxEmissions);
  for (Emission& e : emissions_)
    e.particles.resize(d.emissionMaxParticles, Particle());
  emissions_.resize(0); // the arrays keep their blocks

  const int frames = d.textureFrames;
  // The frames lie in a square sheet, row by row. 16 frames give 4 per row and a frameSize of
  // 0.25; frame 6 is then in column 2 of row 1, at offset (0.5, 0.25). Without frames perRow is 1,
  // which keeps the division below valid.
  const int perRow = frames > 0 ? static_cast<int>(std::sqrt(double(frames)) + 0.5) : 1;
  d.frameSize = 1.f / float(perRow);
  d.frameOffsets.resize(2 * frames);
  for (int k = 0; k < frames; ++k) {
    d.frameOffsets[2 * k] = d.frameSize * float(k % perRow);
    d.frameOffsets[2 * k + 1] = d.frameSize * float(k / perRow);
  }
}

// Stop time, life time and rate are drawn once per run, so two runs of one description can differ.
void ParticleSystem::restart() {
  const Description& d = *description_;
  time_ = 0.f;
  renderMark_ = -FLT_MAX;
  pending_ = 0.f;
  stopTime_ = d.systemStopTime.getRandomValue().x;
  lifeTime_ = d.systemLifeTime.getRandomValue().x;
  rate_ = d.systemRate.getRandomValue().x;
  // Of unit length, or the frame's second column, and with it the drawn
  // quads, would be as long as the normal.
  emitterFrame_.setOrthonormalBasis(d.particleUserNormal.normalize(), math::float3(0.f, 1.f, 0.f));
  emissions_.clear();
}

int ParticleSystem::particleCount() const {
  int n = 0;
  for (const Emission& e : emissions_)
    n += e.particles.size();
  return n;
}

// How many of the pending events are due now: the whole part of pending,
// at most limit; pending keeps the fraction.
static int due(float& pending, int limit) {
  if (!(pending >= 1.f))
    return 0;
  // A pending of 2.7 returns 2 and leaves 0.7. With limit 5, a pending of 9.4 returns 5 and leaves
  // 0.4: the four events above the limit are dropped, not carried over.
  float whole = std::floor(pending);
  pending -= whole;
  // Compared as floats before the cast, since a huge value would not fit an int.
  return whole < float(limit) ? static_cast<int>(whole) : limit;
}

// The element that a random kill removes from count elements.
static int randomVictim(int count) {
  // Needs count of at least 1. An index outside the range, such as count itself, falls back to the
  // last element.
  int i = static_cast<int>(math::randomInRange(0.f, float(count)));
  return i >= 0 && i < count ? i : count - 1;
}

static void swapEmissions(ParticleSystem::Emission& a, ParticleSystem::Emission& b) {
  std::swap(a.time, b.time);
  std::swap(a.stopTime, b.stopTime);
  std::swap(a.lifeTime, b.lifeTime);
  std::swap(a.rate, b.rate);
  std::swap(a.pending, b.pending);
  std::swap(a.origin, b.origin);
  // Exchanges the arrays as a whole instead of copying particles, so a block moves to the other
  // slot and stays in use.
  a.particles.swap(b.particles);
}

// Removes the first drop elements of items in one pass, keeping the order;
// move(a, b) exchanges two elements.
template <class T, class Move> static void dropOldest(lang::Array<T>& items, int drop, Move move) {
  if (drop <= 0)
    return;
  // With A B C D and drop 2, exchanging gives C D A B, and the resize then cuts off A B.
  for (int i = drop; i < items.size(); ++i)
    move(items[i - drop], items[i]);
  items.resize(items.size() - drop);
}

// Kills come in three kinds. NONE: what finds the store full is not made
// (and draws nothing). OLDEST: each new one takes the place of the oldest,
// so after n the newest limit of old and new are left, in order. RANDOM:
// each new one takes the place of a random one, the last moved into its
// slot. Every new one draws its values, also one that a later one kills.

void ParticleSystem::update(float dt) {
  // NaN fails the first test along with zero and negative steps; an infinite step fails the
  // second.
  if (!(dt > 0.f) || !std::isfinite(dt))
    return;
  const Description& d = *description_;
  // Read before time_ advances, so the step in which the stop time falls still emits for its whole
  // dt.
  const bool emitting = time_ < stopTime_;
  time_ += dt;
  for (Emission& e : emissions_)
    updateEmission(e, dt);
  int kept = 0;
  for (int i = 0; i < emissions_.size(); ++i) {
    const Emission& e = emissions_[i];
    // An emission past its life time stays as long as it has particles, so those can live out
    // their own time.
    if (e.time >= e.lifeTime && e.particles.size() == 0)
      continue;
    if (kept != i)
      swapEmissions(emissions_[kept], emissions_[i]);
    ++kept;
  }
  emissions_.resize(kept);
  if (emitting)
    pending_ += rate_ * dt;
  // Started after the existing ones were updated, so a new emission begins at time 0 and emits its
  // first particles in a later step.
  startEmissions(due(pending_, d.systemMaxEmissions));
}

void ParticleSystem::drawEmission(Emission& e) const {
  const Description& d = *description_;
  e.time = 0.f;
  e.stopTime = d.emissionStopTime.getRandomValue().x;
  e.lifeTime = d.emissionLifeTime.getRandomValue().x;
  e.rate = d.emissionRate.getRandomValue().x;
  e.pending = 0.f;
  // Drawn once per emission and added to the start position of each particle it emits.
  e.origin = d.emissionPosition.getRandomVector();
}

void ParticleSystem::startEmissions(int n) {
  const Description& d = *description_;
  const int limit = d.systemMaxEmissions;
  if (d.systemLimitKill == KILL_NONE && n > limit - emissions_.size())
    n = limit - emissions_.size();
  // keep differs from n only for OLDEST, and there only when n exceeds the limit.
  int keep = n;
  if (d.systemLimitKill == KILL_OLDEST) {
    keep = n < limit ? n : limit;
    // Makes exactly the room that is missing: with limit 10, 8 running and 5 new, the 3 oldest go.
    // As keep is at most limit, the number to drop cannot exceed the number present.
    dropOldest(emissions_, emissions_.size() + keep - limit, swapEmissions);
  }
  Emission discarded;
  for (int i = 0; i < n; ++i) {
    if (i < n - keep) {
      drawEmission(discarded); // killed by a later one
      continue;
    }
    // Only RANDOM gets here with a full store: NONE has cut n to the free places and OLDEST has
    // already made room.
    if (emissions_.size() >= limit) {
      // RANDOM: the last one takes the victim's slot.
      int v = randomVictim(emissions_.size());
      swapEmissions(emissions_[v], emissions_[emissions_.size() - 1]);
      emissions_.resize(emissions_.size() - 1);
    }
    emissions_.resize(emissions_.size() + 1);
    drawEmission(emissions_[emissions_.size() - 1]);
  }
}

void ParticleSystem::updateEmission(Emission& e, float dt) {
  const Description& d = *description_;
  const bool emitting = e.time < e.stopTime;
  e.time += dt;

  const math::float3 wind = d.wind * dt;
  const float fall = d.gravity * dt;
  const int frames = d.textureFrames;
  // Survivors are moved down in their order. Because new particles are added at the end, the first
  // ones stay the oldest, which dropOldest() depends on.
  int kept = 0;
  for (int i = 0; i < e.particles.size(); ++i) {
    Particle& p = e.particles[i];
    p.age += dt;
    // Expired particles leave before the division by lifeTime below, so what remains has a
    // positive life time and a t below 1.
    if (p.age >= p.lifeTime)
      continue;
    p.velocity.y -= fall;
    p.velocity += wind;
    // Uses the velocity already changed by gravity and wind in this step.
    p.position += p.velocity * dt;
    const float t = p.age / p.lifeTime;
    p.size = lerp(p.startSize, p.endSize, t);
    p.alpha = lerp(p.startAlpha, p.endAlpha, t);
    p.color = p.startColor + (p.endColor - p.startColor) * t;
    // Rotation is summed up step by step from the current speed, unlike size, alpha and color,
    // which are computed afresh from t.
    p.rotation += lerp(p.startRotationSpeed, p.endRotationSpeed, t) * dt;
    if (d.textureAnimation == ANIMATION_LOOP) {
      // At 10 frames per second and 8 frames, an age of 1.25 gives floor(12.5) = 12, and 12 modulo
      // 8 is frame 4.
      float f = std::fmod(std::floor(p.age * d.textureFrameRate), float(frames));
      // The range test also catches a negative result and the NaN that fmod returns for zero
      // frames, both of which become frame 0.
      p.frame = f >= 0.f && f < float(frames) ? static_cast<int>(f) : 0;
    } else if (d.textureAnimation == ANIMATION_LIFE) {
      // Spreads the frames evenly over the life: with 8 frames, t = 0.5 shows frame 4.
      int f = static_cast<int>(t * float(frames));
      p.frame = f < frames ? f : frames - 1;
    }
    if (kept != i)
      e.particles[kept] = p;
    ++kept;
  }
  e.particles.resize(kept);

  if (emitting)
    e.pending += e.rate * dt;
  // Emitted after the loop, so new particles are not aged or moved until the next step.
  emitParticles(e, due(e.pending, d.emissionMaxParticles));
}

void ParticleSystem::drawParticle(const Emission& e, Particle& p) const {
  const Description& d = *description_;
  p = Particle();
  p.lifeTime = d.particleLifeTime.getRandomValue().x;
  p.velocity = d.particleStartVelocity.getRandomVector();
  p.position = e.origin + d.particleStartPosition.getRandomVector();
  p.startSize = d.particleStartSize.getRandomValue().x;
  p.endSize = d.particleEndSize.getRandomValue().x;
  p.startAlpha = d.particleStartAlpha.getRandomValue().x;
  p.endAlpha = d.particleEndAlpha.getRandomValue().x;
  p.startColor = d.particleStartColor.getRandomVector();
  p.endColor = d.particleEndColor.getRandomVector();
  p.elasticity = d.particleSpriteElasticity.getRandomValue().x;
  p.rotation = d.particleSpriteRotation.getRandomValue().x;
  p.startRotationSpeed = d.particleSpriteStartRotationSpeed.getRandomValue().x;
  p.endRotationSpeed = d.particleSpriteEndRotationSpeed.getRandomValue().x;
  // The current values start at the start values, because a particle can be drawn before its first
  // update.
  p.size = p.startSize;
  p.alpha = p.startAlpha;
  p.color = p.startColor;
  if (d.textureAnimation == ANIMATION_RANDOM) {
    int f = static_cast<int>(math::randomInRange(0.f, float(d.textureFrames)));
    p.frame = f >= 0 && f < d.textureFrames ? f : d.textureFrames - 1;
  }
}

// Follows the same scheme as startEmissions(), one level down: the limit is per emission, and
// particles are copied where emissions are swapped.
void ParticleSystem::emitParticles(Emission& e, int n) {
  const Description& d = *description_;
  lang::Array<Particle>& ps = e.particles;
  const int limit = d.emissionMaxParticles;
  if (d.emissionLimitKill == KILL_NONE && n > limit - ps.size())
    n = limit - ps.size();
  int keep = n;
  if (d.emissionLimitKill == KILL_OLDEST) {
    keep = n < limit ? n : limit;
    // Plain assignment will do here, since the overwritten particles are the ones to drop and the
    // tail is cut off.
    dropOldest(ps, ps.size() + keep - limit, [](Particle& a, Particle& b) { a = b; });
  }
  Particle p;
  for (int i = 0; i < n; ++i) {
    if (i < n - keep) {
      drawParticle(e, p); // killed by a later one
      continue;
    }
    if (ps.size() >= limit) {
      // RANDOM: the last one takes the victim's slot.
      int v = randomVictim(ps.size());
      // This breaks the order by age, which RANDOM does not use.
      ps[v] = ps[ps.size() - 1];
      ps.resize(ps.size() - 1);
    }
    drawParticle(e, p);
    ps.add(p);
  }
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& shaders) {
  shaders.add(description_->shader);
}

void ParticleSystem::render(gr::Context* context, const Camera* camera, int pass) {
  const Description& d = *description_;
  if (!d.shader || pass != d.shader->getPass() || emissions_.size() == 0)
    return;
  renderMark_ = 0.f;
  switch (context->getPlatform()) {
  case gr::Context::PLATFORM_OPENGL1:
    drawParticles(context, camera);
    break;
  case gr::Context::PLATFORM_DIRECTX:
  case gr::Context::PLATFORM_MOBILE3D:
  case gr::Context::PLATFORM_OPENGL_ES20:
    // No context of these platforms exists in this program.
  default:
    debugPrint("Particle systems used but ParticleSystem::render() not implemented on this "
               "platform!\n");
    break;
  }
}

// Returns the number of vertices written, six for each particle not skipped. It writes through
// bare pointers without a bounds check, so drawParticles() must have sized the three arrays for
// the description's maxima first.
int ParticleSystem::buildQuads(const Camera& camera) {
  const Description& d = *description_;
  // Takes particle positions and velocities straight into view space.
  const math::float3x4 m = compose(camera.viewTransform, transform());

  // The quad's axes in view space before each particle turns or stretches it.
  math::float3 right(1.f, 0.f, 0.f), up(0.f, 1.f, 0.f);
  if (d.particleAlignedToUserNormal) {
    // The quads lie in the plane of the emitter frame's first two columns instead of facing the
    // camera, and turn and scale with the node.
    right = linear(m, emitterFrame_.column(0));
    up = linear(m, emitterFrame_.column(1));
  } else if (d.textureView == VIEW_WORLDUP) {
    const math::float3x4& v = camera.viewTransform;
    // Column 1 of the view transform is the world's y axis seen in view space. Its x and y part,
    // brought to unit length, becomes up, and right is up turned by a quarter: (0, 1) gives (1,
    // 0). When looking straight along that axis the length is 0 and the screen axes stay.
    float len = std::sqrt(v(0, 1) * v(0, 1) + v(1, 1) * v(1, 1));
    if (len > 0.f) {
      up = math::float3(v(0, 1) / len, v(1, 1) / len, 0.f);
      right = math::float3(up.y, -up.x, 0.f);
    }
  }

  float* pos = positions_.data();
  uint8_t* col = colours_.data();
  float* uv = texCoords_.data();
  int count = 0;
  for (const Emission& e : emissions_)
    for (const Particle& p : e.particles) {
      const math::float3 c = point(m, p.position);
      // The view looks along -z, so -c.z is the distance in front of the camera. Only the centre
      // is tested, and the whole quad is skipped if it is nearer than the front plane.
      if (-c.z < camera.front)
        continue;
      math::float3 r = right, u = up;
      float stretch = 1.f;
      // An elastic particle points along its motion on the screen and ignores its rotation. It
      // grows longer with speed: elasticity 0.5 at a screen speed of 2 gives a stretch of 2, twice
      // as long as wide. Without screen motion it keeps the common axes.
      if (p.elasticity != 0.f) {
        math::float3 vel = linear(m, p.velocity);
        float len = std::sqrt(vel.x * vel.x + vel.y * vel.y);
        if (len > 0.f) {
          u = math::float3(vel.x / len, vel.y / len, 0.f);
          r = math::float3(u.y, -u.x, 0.f);
          stretch = 1.f + p.elasticity * len;
        }
      } else if (p.rotation != 0.f) {
        float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        // The old r is kept because the new u needs it after r has been overwritten.
        math::float3 r0 = r;
        r = r0 * cs + u * sn;
        u = u * cs - r0 * sn;
      }
      const float half = p.size * 0.5f;
      const math::float3 R = r * half, U = u * (half * stretch);
      // Counted from the lower left: lower right, upper right and upper left follow.
      const math::float3 corners[4] = {c - R - U, c + R - U, c + R + U, c - R + U};
      // A frame outside the sheet falls back to 0, so the offsets are not read past the end of the
      // loaded frames.
      const int frame = p.frame >= 0 && p.frame < d.textureFrames ? p.frame : 0;
      const float u0 = d.frameOffsets[2 * frame], v0 = d.frameOffsets[2 * frame + 1];
      const float s = d.frameSize;
      // The lower corners take the larger v, so v grows down the quad.
      const float cornerUV[4][2] = {{u0, v0 + s}, {u0 + s, v0 + s}, {u0 + s, v0}, {u0, v0}};
      const uint8_t rgba[4] = {toByte(p.color.x), toByte(p.color.y), toByte(p.color.z),
                               toByte(p.alpha)};
      // Two triangles that share the diagonal from corner 0 to corner 2, so those two corners are
      // written twice.
      static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
      for (int k : kOrder) {
        *pos++ = corners[k].x;
        *pos++ = corners[k].y;
        *pos++ = corners[k].z;
        for (uint8_t b : rgba)
          *col++ = b;
        *uv++ = cornerUV[k][0];
        *uv++ = cornerUV[k][1];
      }
      count += 6;
    }
  return count;
}

void ParticleSystem::drawParticles(gr::Context* context, const Camera* camera) {
  typedef gr::VertexFormat VF;
  const Description& d = *description_;
  // Made at the first draw, when a context is at hand, and kept for later ones. The copy
  // constructor does not take it over, so each copy gets its own. The size is the worst case: 10
  // emissions of 50 particles need 3000 vertices.
  if (!primitive_) {
    const int vertices = d.systemMaxEmissions * d.emissionMaxParticles * 6;
    VF format;
    format.setDataFormat(VF::DT_POSITION, VF::DF_V3_32);
    format.setDataFormat(VF::DT_DIFFUSE, VF::DF_V4_8);
    format.setDataFormat(VF::DT_TEX0, VF::DF_V2_32);
    primitive_ = context->createPrimitive(gr::Primitive::PRIM_TRI, format, vertices, 0, 2);
    positions_.resize(vertices * 3);
    colours_.resize(vertices * 4);
    texCoords_.resize(vertices * 2);
  }
  const Camera fallback;
  const Camera& cam = camera ? *camera : fallback;
  const int count = buildQuads(cam);
  // Everything may lie before the front plane; then the primitive, the shader and the transforms
  // are left untouched.
  if (count == 0)
    return;

  gr::Primitive& prim = *primitive_;
  prim.lock(gr::Primitive::LOCK_WRITE);
  prim.setVertexData(VF::DT_POSITION, 0, positions_.data(), VF::DF_V3_32, count);
  prim.setVertexData(VF::DT_DIFFUSE, 0, colours_.data(), VF::DF_V4_8, count);
  prim.setVertexData(VF::DT_TEX0, 0, texCoords_.data(), VF::DF_V2_32, count);
  // The buffer has room for the maximum, so the range limits drawing to the vertices written in
  // this call.
  prim.setVertexRangeBegin(0);
  prim.setVertexRangeEnd(count);
  prim.unlock();

  // The quads are in view space. The caller's transforms are put back
  // afterwards; ours are set after begin, which draws what the 2-D batch
  // holds with the batch's own.
  TransformsGuard restore(*context);
  gr::Context::Transforms own;
  own.world.setIdentity();
  own.view.setIdentity();
  own.projection = cam.projection;
  gr::Shader& shader = *d.shader;
  prim.setShader(&shader);
  const int passes = shader.begin();
  // Declared after restore and therefore destroyed before it, so the caller's transforms come back
  // last.
  gr::ShaderEndGuard end(&shader);
  context->setTransforms(own);
  for (int p = 0; p < passes; ++p) {
    gr::ShaderPassEndGuard pass(&shader);
    shader.beginPass(p);
    prim.render();
  }
}

} // namespace hgr
