#ifndef GR_SHADER_H
#define GR_SHADER_H

#include "gr/ContextObject.h"

namespace gr {

// Decides how primitives are drawn: textures, colours, lights, blending, depth and culling.
class Shader : public ContextObject {
public:
  Shader() : ContextObject(OBJECT_SHADER) {}
};

} // namespace gr

#endif
