#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include "gr/BaseTexture.h"

namespace gr {

// A 2-D texture with its mip levels; may serve as a render target.
class Texture : public BaseTexture {
public:
  // Pixels of level 0.
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
};

} // namespace gr

#endif
