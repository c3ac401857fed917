#ifndef GR_CUBETEXTURE_H
#define GR_CUBETEXTURE_H

#include "gr/BaseTexture.h"

namespace gr {

// A cube-map texture; the OpenGL 1 back end makes none.
class CubeTexture : public BaseTexture {};

} // namespace gr

#endif
