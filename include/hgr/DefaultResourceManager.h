#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include "hgr/ResourceManager.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace hgr {

// The resource manager in front of one rendering context, which creates
// everything it hands out.
class DefaultResourceManager : public ResourceManager {
public:
  // Holds context (may be null); no extension override.
  explicit DefaultResourceManager(gr::Context* context);
  // Lets go of everything cached and of the context.
  ~DefaultResourceManager() override;

  // The manager in the scene kit's holder. Creates the holder when there is
  // none and, when it holds no manager, a new one on context. Null when the
  // holder keeps a manager of another kind.
  static DefaultResourceManager* getDefault(gr::Context* context);

  gr::Context* getContext() const { return context_; }
  // The extension that replaces the last 4 bytes of file names; empty.
  const lang::String& getExtension() const { return extension_; }

private:
  lang::String extension_;
  lang::Ptr<gr::Context> context_;
};

} // namespace hgr

#endif
