#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include "gr/ContextObject.h"

namespace gr {

// A 2-D image of any size, drawn through the context's 2-D batch.
class Image : public ContextObject {
public:
  Image() : ContextObject(OBJECT_IMAGE) {}
};

} // namespace gr

#endif
