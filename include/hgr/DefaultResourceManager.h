#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include "hgr/ResourceManager.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace hgr {

// The resource manager in front of one rendering context, which creates
// everything it hands out. Textures, cube textures and particle systems are
// cached by name and live as long as the manager; shaders are not cached.
class DefaultResourceManager : public ResourceManager {
public:
  // A texture cache entry: the texture once loaded, and for an entry keyed
  // by a base name the file that it loads from.
  struct TextureResource {
    lang::Ptr<gr::Texture> texture;
    lang::String name;
  };

  // Holds context (may be null); no extension override.
  explicit DefaultResourceManager(gr::Context* context);
  // Lets go of everything cached and of the context.
  ~DefaultResourceManager() override;

  // The manager in the scene kit's holder, whatever its class. Creates the
  // holder when there is none and, when it holds no manager, a new one on
  // context.
  static ResourceManager* getDefault(gr::Context* context);

  gr::Context* getContext() const { return context_; }
  // The extension that replaces the last 4 bytes of file names; empty.
  const lang::String& getExtension() const { return extension_; }
  // name with the extension override applied.
  lang::String getFileName(const lang::String& name) const;

  gr::Shader* getShader(const lang::String& name, int flags) override;
  // The texture of name, loaded once. When name cannot be loaded, the file
  // first asked for under the same base name stands in for it; when that
  // cannot be loaded either, the loader's exception leaves.
  gr::Texture* getTexture(const lang::String& name) override;
  gr::CubeTexture* getCubeTexture(const lang::String& name) override;
  // The first request for a base name loads the file and gets the cached
  // system itself; later ones get a copy of it.
  ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& textureDirectory,
                                    const lang::String& shaderDirectory) override;

  // Entries in the caches, loaded or not.
  int textureEntries() const { return textures_.size(); }
  int particleSystemEntries() const { return particleSystems_.size(); }

private:
  // Loads the texture of file into entry, unless it has one already.
  gr::Texture* load(TextureResource& entry, const lang::String& file);

  lang::String extension_;
  lang::Ptr<gr::Context> context_;
  lang::Hashtable<lang::String, TextureResource, lang::Hash<lang::String>> textures_;
  lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture>, lang::Hash<lang::String>> cubeTextures_;
  lang::Hashtable<lang::String, lang::Ptr<ParticleSystem>, lang::Hash<lang::String>>
      particleSystems_;
};

} // namespace hgr

#endif
