#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float3x3.h"

namespace gr {
class Context;
class Primitive;
class Shader;
} // namespace gr

namespace hgr {

class ResourceManager;

// A particle effect loaded from a description file (ParticleSystemDescription.h):
// emissions start at the system's rate, each emits particles at its own rate,
// and particles move under gravity and wind while their size, alpha, colour,
// rotation and texture frame follow their life. Storage for every emission
// and particle is reserved at load time, so neither update nor render
// allocates after the first render. Copies share the description.
//
// Particles live in the system's own space (its node transform places them
// in the world); value domains give points there, scalar ones their x.
// Main thread only.
class ParticleSystem : public Visual {
public:
  enum AnimationType { ANIMATION_LOOP, ANIMATION_LIFE, ANIMATION_RANDOM };
  enum ViewType { VIEW_CAMERAUP, VIEW_WORLDUP };
  enum KillType { KILL_NONE, KILL_OLDEST, KILL_RANDOM };

  class Description;

  // One particle, 32 words.
  struct Particle {
    math::float3 position;
    math::float3 velocity;
    float size;
    float rotation; // radians
    float elasticity;
    float age;
    float lifeTime;
    float startSize, endSize;
    float startAlpha, endAlpha;
    math::float3 startColor, endColor;
    float startRotationSpeed, endRotationSpeed;
    float alpha;
    math::float3 color;
    int frame;
    int reserved[4];
  };

  struct Emission {
    float time;
    float stopTime;
    float lifeTime;
    float rate; // particles a second
    float pending;
    math::float3 origin;
    lang::Array<Particle> particles;
  };

  // Loads fileName: its description, the texture and the shader through
  // manager (the default manager on context when null). An empty directory
  // stands for the folder of fileName. Failures throw (io::IOException and
  // the loaders' exceptions).
  ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                 const lang::String& textureDirectory, const lang::String& shaderDirectory);
  // Shares other's description, keeps its emitter frame and starts afresh.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  Node* clone() const override;
  // Draws every particle when pass is the shader's pass and there is
  // something to draw.
  void render(gr::Context* context, const Camera* camera, int pass) override;
  // Appends the description's shader.
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  void reserved5() override {}

  // Time 0, no emissions, new stop and life times from the description.
  void restart();
  // Reserves every emission and particle and builds the texture-frame table.
  void initStorage();
  // Advances the system by dt seconds (nothing for dt <= 0 or not finite).
  void update(float dt);

  Description* description() const { return description_; }
  const lang::Array<Emission>& emissions() const { return emissions_; }
  int particleCount() const;
  float time() const { return time_; }
  float stopTime() const { return stopTime_; }
  float lifeTime() const { return lifeTime_; }
  // An orthonormal basis whose third column is the user normal made unit
  // length; particles aligned to the normal are drawn along the first two.
  const math::float3x3& emitterFrame() const { return emitterFrame_; }
  gr::Primitive* primitive() const { return primitive_; }
  // The system's own time is past its life and nothing is left to draw.
  bool isFinished() const { return time_ >= lifeTime_ && emissions_.size() == 0; }

private:
  void load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
            const lang::String& textureDirectory, const lang::String& shaderDirectory);
  // Starts n emissions as the system's limit and kill type allow.
  void startEmissions(int n);
  // Draws a new emission's values into e.
  void drawEmission(Emission& e) const;
  void updateEmission(Emission& e, float dt);
  // Emits n particles as the emission's limit and kill type allow.
  void emitParticles(Emission& e, int n);
  void drawParticle(const Emission& e, Particle& p) const;
  // Fills the primitive with the particles' quads; returns the vertex count.
  int buildQuads(const Camera& camera);
  void drawParticles(gr::Context* context, const Camera* camera);

  lang::Ptr<Description> description_;
  lang::Array<Emission> emissions_;
  float time_;
  float renderMark_; // lowest float at a restart, 0 once a render drew
  float pending_;    // emissions due but not started
  float stopTime_;
  float lifeTime_;
  float rate_; // emissions a second
  math::float3x3 emitterFrame_;
  lang::Ptr<gr::Primitive> primitive_;
  // Vertex data of the last render, sized with the primitive.
  lang::Array<float> positions_;
  lang::Array<uint8_t> colours_;
  lang::Array<float> texCoords_;

  ParticleSystem& operator=(const ParticleSystem&) = delete;
};

} // namespace hgr

#endif
