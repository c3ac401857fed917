#ifndef TESTS_HGR_SCENEFILES_H
#define TESTS_HGR_SCENEFILES_H

// Description files, textures and a seeded random source for the scene kit's tests.
#include "math/random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

// A valid description: every key set, one a line, in mixed case as files have them.
inline std::vector<std::string> baseLines() {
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

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines)
    text += l + "\n";
  return text;
}

// The base description with the line of key (as written, "Gravity") replaced
// by line, or dropped when line is empty.
inline std::string withLine(const std::string& key, const std::string& line) {
  std::vector<std::string> lines = baseLines();
  for (std::string& l : lines)
    if (l.compare(0, key.size() + 1, key + " ") == 0)
      l = line;
  return joined(lines);
}

inline std::string baseText() { return joined(baseLines()); }

// An uncompressed 32-bit TGA of one colour (0xAARRGGBB), top row first.
inline std::string tgaFile(int width, int height, uint32_t argb) {
  std::string f(18, '\0');
  f[2] = 2;
  f[12] = char(width & 255);
  f[13] = char(width >> 8);
  f[14] = char(height & 255);
  f[15] = char(height >> 8);
  f[16] = 32;
  f[17] = 0x28; // 8 alpha bits, top-left origin
  for (int i = 0; i < width * height; ++i)
    for (int b = 0; b < 4; ++b)
      f += char((argb >> (8 * b)) & 255);
  return f;
}

// A linear congruential sequence of 15-bit draws that the Python models
// repeat; installed as the samplers' source while in scope.
struct SeededDraws {
  explicit SeededDraws(uint32_t seed) {
    state() = seed;
    math::setRandomSource(&next);
  }
  ~SeededDraws() { math::setRandomSource(nullptr); }
  static uint32_t& state() {
    static uint32_t s = 0;
    return s;
  }
  static int next() {
    state() = state() * 1103515245u + 12345u;
    return int((state() >> 16) & 0x7fff);
  }
  SeededDraws(const SeededDraws&) = delete;
  SeededDraws& operator=(const SeededDraws&) = delete;
};

// Python lines shared by the models: f32 rounding and the same draws.
inline const char* pythonDraws() {
  return "import struct, math, sys\n"
         "def f(x): return struct.unpack(\"f\", struct.pack(\"f\", x))[0]\n"
         "class Draws:\n"
         "  def __init__(s, seed): s.state = seed\n"
         "  def u(s):\n"
         "    s.state = (s.state * 1103515245 + 12345) & 0xffffffff\n"
         "    return f(((s.state >> 16) & 0x7fff) * 2.0 ** -15)\n";
}

} // namespace scenetest

#endif
