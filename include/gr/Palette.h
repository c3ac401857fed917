#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include "gr/ContextObject.h"
#include "gr/SurfaceFormat.h"

namespace gr {

// A table of colour entries, converted on the way in and out.
class Palette : public ContextObject {
public:
  Palette() : ContextObject(OBJECT_PALETTE) {}

  // Converts count colours from sourceFormat into the entries from first on.
  virtual void setEntries(int first, const void* source, const SurfaceFormat& sourceFormat,
                          int count) = 0;
  // Converts the entries 0 to count - 1 into destination from its element
  // first on (first counts pixels of destinationFormat).
  virtual void getEntries(int first, void* destination, const SurfaceFormat& destinationFormat,
                          int count) const = 0;
  virtual int getEntryCount() const = 0;
};

} // namespace gr

#endif
