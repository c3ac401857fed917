#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include "gr/ContextObject.h"

namespace gr {

// A mesh of vertices and 16-bit indices drawn with a shader.
class Primitive : public ContextObject {
public:
  Primitive() : ContextObject(OBJECT_PRIMITIVE) {}
};

} // namespace gr

#endif
