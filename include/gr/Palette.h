#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include "gr/ContextObject.h"

namespace gr {

// A table of colour entries.
class Palette : public ContextObject {
public:
  Palette() : ContextObject(OBJECT_PALETTE) {}
};

} // namespace gr

#endif
