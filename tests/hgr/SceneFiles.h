/*
 * Makes scene descriptions, image bytes and repeatable random draws in memory. The description
 * helpers start from the one full text in baseLines, change its lines by key and join them.
 * SeededDraws feeds math/random.h a known sequence through one shared state, and the Python
 * strings replay that sequence and the sampling formulas outside C++. A model program needs
 * pythonDraws before pythonSamplers, because the samplers call f and math from it, and it agrees
 * with C++ only when given the seed that SeededDraws got.
 */
#ifndef TESTS_HGR_SCENEFILES_H
#define TESTS_HGR_SCENEFILES_H

// Description files, textures and a seeded random source for the scene kit's tests.
#include "math/random.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

// A valid description: every key set, one a line, in mixed case as files have them.
inline std::vector<std::string> baseLines() {
  // Keep one space between key and equals sign: edited finds a line by its key followed by a
  // space.
  return {"-- a puff of smoke",
          "SystemMaxEmissions = 4",
          "SystemRate = constant 2",
          "SystemStopTime = constant 10",
          "SystemLifeTime = constant 20",
          "EmissionMaxParticles = 16",
          "EmissionRate = range 20 40",
          "EmissionStopTime = constant 1",
          "EmissionLifeTime = constant 3",
          "EmissionPosition = box -1 -1 0 1 1 0",
          "ParticleLifeTime = range 0.5 1.5",
          "ParticleStartVelocity = box -1 2 0 1 4 0",
          "ParticleStartPosition = point 0 0 0",
          "ParticleStartSize = range 0.1 0.2",
          "ParticleEndSize = constant 0.4",
          "ParticleStartAlpha = constant 1",
          "ParticleEndAlpha = constant 0",
          "ParticleStartColor = point 1 0.5 0",
          "ParticleEndColor = point 1 1 1",
          "ParticleSpriteElasticity = constant 0",
          "ParticleSpriteRotation = range 0 1",
          "ParticleSpriteStartRotationSpeed = constant 1",
          "ParticleSpriteEndRotationSpeed = constant 0",
          "Gravity = 9.5",
          "Wind = 0.5 0 0",
          "TextureFrameRate = 10",
          "TextureFrames = 4",
          "TextureAnimation = LOOP",
          "TextureView = CAMERAUP",
          "EmissionLimitKill = OLDEST",
          "SystemLimitKill = NONE",
          "ParticleUpdateAlways = false",
          "TextureName = smoke.tga",
          "ShaderName = sprite-alpha"};
}

// The last line ends in a newline too, and an empty entry stays as a blank line, so dropping a key
// does not shift the line numbers of those after it.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines)
    text += l + "\n";
  return text;
}

// The base description with the line of each key (as written, "Gravity")
// replaced by its new line, or dropped for an empty one.
inline std::string edited(const std::vector<std::pair<std::string, std::string>>& changes) {
  // Changes apply in order, each to the result of the one before. The space added to the key stops
  // a short key from matching a longer one: "TextureFrame" matches neither TextureFrames nor
  // TextureFrameRate. A key that matches nothing is passed over silently, so a misspelt one leaves
  // the text unchanged.
  std::vector<std::string> lines = baseLines();
  for (const auto& change : changes)
    for (std::string& l : lines)
      if (l.compare(0, change.first.size() + 1, change.first + " ") == 0)
        l = change.second;
  return joined(lines);
}

// The second argument is the whole new line, as in "Gravity = 1", not just the value.
inline std::string withLine(const std::string& key, const std::string& line) {
  return edited({{key, line}});
}

inline std::string baseText() { return joined(baseLines()); }

// An uncompressed 32-bit TGA of one colour (0xAARRGGBB), top row first.
inline std::string tgaFile(int width, int height, uint32_t argb) {
  // The header is 18 bytes and starts as zeros, so only the fields that differ from 0 are set
  // below.
  std::string f(18, '\0');
  f[2] = 2;
  // Sizes are stored low byte first: a width of 300 gives 44, then 1. Two bytes hold at most
  // 65535.
  f[12] = char(width & 255);
  f[13] = char(width >> 8);
  f[14] = char(height & 255);
  f[15] = char(height >> 8);
  f[16] = 32;
  f[17] = 0x28; // 8 alpha bits, top-left origin
  // The lowest byte goes first, which gives blue, green, red, alpha: 0xFFFF0000 is written as 00
  // 00 FF FF. A 2 by 2 image comes to 18 + 16 = 34 bytes.
  for (int i = 0; i < width * height; ++i)
    for (int b = 0; b < 4; ++b)
      f += char((argb >> (8 * b)) & 255);
  return f;
}

// A linear congruential sequence of 15-bit draws that the Python models
// repeat; installed as the samplers' source while in scope.
struct SeededDraws {
  // Constructing a second object while one is alive restarts the sequence for both, since they
  // share the state.
  explicit SeededDraws(uint32_t seed) {
    state() = seed;
    math::setRandomSource(&next);
  }
  // Clears the source rather than restoring an earlier one, so the end of an inner object also
  // ends the seeded draws of an outer one.
  ~SeededDraws() { math::setRandomSource(nullptr); }
  // Static because next is installed as a plain function pointer and has no object to read from.
  static uint32_t& state() {
    static uint32_t s = 0;
    return s;
  }
  static int next() {
    // Unsigned arithmetic wraps at 32 bits, which the Python copy imitates with a mask. The state
    // advances before it is read: seed 1 becomes 1103527590, whose bits 16 to 30 give a first draw
    // of 16838.
    state() = state() * 1103515245u + 12345u;
    return int((state() >> 16) & 0x7fff);
  }
  // A copy would clear the source when it is destroyed, while the first object is still in use.
  SeededDraws(const SeededDraws&) = delete;
  SeededDraws& operator=(const SeededDraws&) = delete;
};

// Python lines shared by the models: f32 rounding and the same draws.
inline const char* pythonDraws() {
  // Packing into four bytes and back rounds a Python double to float32. A draw becomes a number
  // from 0 up to 32767/32768, never 1, and 16838 becomes about 0.51385.
  return "import struct, math, sys\n"
         "def f(x): return struct.unpack(\"f\", struct.pack(\"f\", x))[0]\n"
         "class Draws:\n"
         "  def __init__(s, seed): s.state = seed\n"
         "  def u(s):\n"
         "    s.state = (s.state * 1103515245 + 12345) & 0xffffffff\n"
         "    return f(((s.state >> 16) & 0x7fff) * 2.0 ** -15)\n";
}

// The samplers of math/random.h in Python, each operation rounded to
// float32: sample(D, type, numbers) -> [x, y, z].
inline const char* pythonSamplers() {
  // The order of the draws is part of the model: a box uses the first for z, the second for y and
  // the third for x. Types 0, 1, 3 and 11 draw nothing. Triangles fold a pair whose sum reaches 1
  // back inside: 0.75 and 0.5 become 0.25 and 0.5. The ring squares its draw, so 0 lands on the
  // second radius and values near 1 approach the first.
  return R"PY(
TWO_PI = f(6.2831855)
def v(*xs): return [f(x) for x in xs]
def add(a, b): return [f(x + y) for x, y in zip(a, b)]
def sub(a, b): return [f(x - y) for x, y in zip(a, b)]
def mul(a, s): return [f(x * s) for x in a]
def cross(a, b): return v(f(a[1]*b[2]) - f(a[2]*b[1]), f(a[2]*b[0]) - f(a[0]*b[2]), f(a[0]*b[1]) - f(a[1]*b[0]))
def lensq(a): return f(f(f(a[0]*a[0]) + f(a[1]*a[1])) + f(a[2]*a[2]))
def normalize(a):
  l = f(math.sqrt(lensq(a)))
  return mul(a, f(1.0 / l)) if l >= 1.1754944e-38 else [0.0, 0.0, 0.0]
def basis(d):
  for c in ([0.0, 1.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0], [0.0, 1.0, 0.0]):
    e = cross(c, d)
    if lensq(e) >= f(1e-10): break
  l = f(math.sqrt(lensq(e)))
  u = [f(x / l) for x in e]
  return u, cross(d, u)
def annulus(D, a, b):
  u1 = D.u(); u2 = D.u()
  r = f(b + f(f(a - b) * f(u1 * u1)))
  t = f(u2 * TWO_PI)
  return [f(r * f(math.cos(t))), f(r * f(math.sin(t)))]
def sample(D, t, n):
  if t == 0: return [0.0, 0.0, 0.0]
  if t == 1: return [n[0], 0.0, 0.0]
  if t == 2: return [f(n[0] + f(f(n[1] - n[0]) * D.u())), 0.0, 0.0]
  if t == 3: return n[0:3]
  if t == 11: return [n[0], n[1], 0.0]
  if t == 4:
    u1 = D.u(); u2 = D.u(); u3 = D.u()
    z0 = f(f(u1 - 0.5) * 2.0); s = f(math.sqrt(f(1.0 - f(z0 * z0)))); th = f(u2 * TWO_PI)
    r = f(n[4] + f(f(n[3] - n[4]) * f(f(u3 * u3) * u3)))
    return add(n[0:3], [f(f(r * s) * f(math.cos(th))), f(f(r * s) * f(math.sin(th))), f(r * z0)])
  if t == 5: return add(n[0:3], mul(sub(n[3:6], n[0:3]), D.u()))
  if t == 6:
    u1 = D.u(); u2 = D.u(); u3 = D.u()
    return [f(n[i] + f(f(n[3 + i] - n[i]) * u)) for i, u in ((0, u3), (1, u2), (2, u1))]
  if t == 7:
    d = sub(n[3:6], n[0:3]); u, w = basis(normalize(d)); o = annulus(D, n[6], n[7]); s = D.u()
    return add(add(add(n[0:3], mul(d, s)), mul(u, o[0])), mul(w, o[1]))
  if t == 8:
    u, w = basis(normalize(n[3:6])); o = annulus(D, n[6], n[7])
    return add(add(n[0:3], mul(u, o[0])), mul(w, o[1]))
  if t == 9:
    u1 = D.u(); u2 = D.u()
    return add(add(n[0:3], mul(n[3:6], u2)), mul(n[6:9], u1))
  if t == 10:
    s = D.u(); q = D.u()
    if f(s + q) >= 1.0: s = f(1.0 - s); q = f(1.0 - q)
    return add(add(n[0:3], mul(n[6:9], s)), mul(n[3:6], q))
  if t == 12: return add(n[0:2], annulus(D, n[2], n[3])) + [0.0]
  if t == 13: return add(n[0:2], mul(sub(n[2:4], n[0:2]), D.u())) + [0.0]
  if t == 14:
    u1 = D.u(); u2 = D.u()
    return [f(n[0] + f(f(n[2] - n[0]) * u2)), f(n[1] + f(f(n[3] - n[1]) * u1)), 0.0]
  if t == 15:
    u1 = D.u(); u2 = D.u()
    return add(add(n[0:2], mul(n[2:4], u2)), mul(n[4:6], u1)) + [0.0]
  if t == 16:
    s = D.u(); q = D.u()
    if f(s + q) >= 1.0: s = f(1.0 - s); q = f(1.0 - q)
    return add(add(n[0:2], mul(n[4:6], q)), mul(n[2:4], s)) + [0.0]
)PY";
}

} // namespace scenetest

#endif
