#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include "lang/Object.h"

namespace hgr {

// Where the scene kit finds its shaders, textures and particle systems by
// name, so that a resource named twice is loaded once. Main thread only.
class ResourceManager : public lang::Object {
public:
  ~ResourceManager() override {}
};

} // namespace hgr

#endif
