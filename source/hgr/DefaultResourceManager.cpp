/*
 * Loads textures, cube textures, shaders and particle systems through one rendering context and
 * caches all of them but the shaders. Cached textures are handed out shared, whereas a cached
 * particle system serves as a model from which later requests get copies. A texture that cannot be
 * loaded under its own name gets a second chance under its base name.
 */
#include "hgr/DefaultResourceManager.h"

#include "gr/Context.h"
#include "gr/CubeTexture.h"
#include "gr/GraphicsException.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/Globals.h"
#include "hgr/ParticleSystem.h"
#include "io/PathName.h"
#include "lang/Format.h"

namespace hgr {

namespace {

gr::Context& contextFor(gr::Context* context, const lang::String& name) {
  if (!context)
    gr::throwGraphicsException(
        gr::GraphicsException(lang::Format("No rendering context to load {0}", name)));
  return *context;
}

} // namespace

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : context_(context) {}

DefaultResourceManager::~DefaultResourceManager() {
  textures_.clear();
  particleSystems_.clear();
  cubeTextures_.clear();
}

// The context matters only to the call that creates the manager; later calls get that same manager
// whatever context they pass.
ResourceManager* DefaultResourceManager::getDefault(gr::Context* context) {
  if (!globals())
    initGlobals();
  Globals* g = globals();
  if (!g->defaultResourceManager)
    g->defaultResourceManager = new DefaultResourceManager(context);
  return g->defaultResourceManager;
}

// Replaces the last four characters, so a dot and three letters are expected: with extension_
// ".dds", "wood.tga" becomes "wood.dds". Names of four characters or fewer stay as they are.
lang::String DefaultResourceManager::getFileName(const lang::String& name) const {
  if (extension_.empty() || name.length() <= 4)
    return name;
  return name.substring(0, name.length() - 4) + extension_;
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags) {
  return contextFor(context_, name).createShader(name, flags);
}

gr::Texture* DefaultResourceManager::load(TextureResource& entry, const lang::String& file) {
  const lang::String fileName = getFileName(file);
  gr::Texture* texture = contextFor(context_, fileName).createTexture(fileName);
  if (!texture)
    gr::throwGraphicsException(
        gr::GraphicsException(lang::Format("Failed to load texture {0}", fileName)));
  entry.texture = texture;
  return texture;
}

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name) {
  // A failed load leaves this entry without a texture, so the next request for the name tries the
  // file again.
  TextureResource& entry = textures_[name];
  if (entry.texture)
    return entry.texture;
  try {
    return load(entry, name);
  } catch (...) {
    // Served under the base name by the first file asked for with it.
  }
  TextureResource& fallback = textures_[lang::String(io::PathName(name).baseName())];
  if (fallback.texture)
    return fallback.texture;
  // The first full name that failed is the one retried for everyone: after a/wood.tga fails, a
  // failing b/wood.tga leads to another try of a/wood.tga. An exception from this second load
  // reaches the caller.
  if (fallback.name.empty())
    fallback.name = name;
  return load(fallback, fallback.name);
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name) {
  lang::Ptr<gr::CubeTexture>& entry = cubeTextures_[name];
  if (!entry)
    entry = contextFor(context_, name).createCubeTexture(name);
  return entry;
}

// The key is the base name alone, so the directories count only while nothing is cached under it.
// The first caller receives the cached object itself, later ones a copy that starts from time 0.
ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name,
                                                          const lang::String& textureDirectory,
                                                          const lang::String& shaderDirectory) {
  const lang::String key(io::PathName(name).baseName());
  if (lang::Ptr<ParticleSystem> cached = particleSystems_.get(key))
    return new ParticleSystem(*cached);
  // Nothing is cached when the load fails.
  lang::Ptr<ParticleSystem> made =
      new ParticleSystem(context_, name, this, textureDirectory, shaderDirectory);
  particleSystems_.put(key, made);
  return made;
}

} // namespace hgr
