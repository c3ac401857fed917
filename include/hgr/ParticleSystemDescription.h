#ifndef HGR_PARTICLESYSTEMDESCRIPTION_H
#define HGR_PARTICLESYSTEMDESCRIPTION_H

#include "hgr/ParticleSystem.h"
#include "hgr/ValueDomain.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"

namespace gr {
class Shader;
class Texture;
} // namespace gr

namespace io {
class InputStream;
}

namespace hgr {

// What a particle-system file sets: property text of key = value lines
// (io::PropertyParser). Filled once by read, checked by validate, completed
// by the loader (texture, shader, frame table) and then only read; copies of
// a system share it.
class ParticleSystem::Description : public lang::Object {
public:
  // Most emissions and particles per emission a file may ask for.
  enum { MAX_COUNT = 10922 };
  // Most particles of a whole system (emissions times particles): 64 K
  // particles are 8 MB of records and 384 K vertices.
  static constexpr long long MAX_PARTICLES = 1 << 16;
  // Most texture frames (a 256 x 256 grid).
  enum { MAX_TEXTURE_FRAMES = 1 << 16 };
  // Largest description text read.
  enum { MAX_TEXT_BYTES = 1 << 24 };

  Description();
  ~Description() override;

  // Reads and parses all of stream; the stream's name names the file in
  // messages. Throws io::IOException on the first problem.
  void read(io::InputStream& stream, const lang::String& name);
  // Range and combination checks; name is the file name in messages.
  // Throws io::IOException on the first failure.
  void validate(const lang::String& name) const;

  int systemMaxEmissions;
  ValueDomain systemRate, systemStopTime, systemLifeTime;
  int emissionMaxParticles;
  ValueDomain emissionRate, emissionStopTime, emissionLifeTime, emissionPosition;
  ValueDomain particleLifeTime, particleStartVelocity, particleStartPosition, particleStartSize,
      particleEndSize, particleStartAlpha, particleEndAlpha, particleStartColor, particleEndColor,
      particleSpriteElasticity, particleSpriteRotation, particleSpriteStartRotationSpeed,
      particleSpriteEndRotationSpeed;
  float gravity;
  math::float3 wind;
  float textureFrameRate;
  int textureFrames;
  lang::String textureName, shaderName;
  lang::Ptr<gr::Texture> texture;
  lang::Ptr<gr::Shader> shader;
  int textureAnimation;                   // AnimationType
  int textureView;                        // ViewType
  int emissionLimitKill, systemLimitKill; // KillType
  bool particleUpdateAlways;
  bool particleAlignedToUserNormal;
  math::float3 particleUserNormal;
  float frameSize;
  lang::Array<float> frameOffsets; // (u, v) of each frame's top-left corner
};

} // namespace hgr

#endif
