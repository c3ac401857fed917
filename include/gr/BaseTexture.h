#ifndef GR_BASETEXTURE_H
#define GR_BASETEXTURE_H

#include "gr/ContextObject.h"

namespace gr {

// Base of the texture kinds that shaders sample.
class BaseTexture : public ContextObject {
public:
  BaseTexture() : ContextObject(OBJECT_TEXTURE) {}
};

} // namespace gr

#endif
