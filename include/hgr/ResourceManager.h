#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class CubeTexture;
class Shader;
class Texture;
} // namespace gr

namespace hgr {

class ParticleSystem;

// Where the scene kit finds its shaders, textures and particle systems by
// name, so that a resource named twice is loaded once. Results have no
// reference of the caller's: hold them in a lang::Ptr. Main thread only.
class ResourceManager : public lang::Object {
public:
  ~ResourceManager() override {}

  // A new shader from the template named by the base name of name.
  virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;
  virtual gr::Texture* getTexture(const lang::String& name) = 0;
  virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
  // The system of name's file; the directories as for the ParticleSystem
  // constructor.
  virtual ParticleSystem* getParticleSystem(const lang::String& name,
                                            const lang::String& textureDirectory,
                                            const lang::String& shaderDirectory) = 0;
};

} // namespace hgr

#endif
