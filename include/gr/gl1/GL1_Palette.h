#ifndef GR_GL1_GL1_PALETTE_H
#define GR_GL1_GL1_PALETTE_H

#include "gr/Palette.h"
#include "lang/Array.h"

namespace gr {

// A palette of A8R8G8B8 entries. Conversions stay within the entries: a
// range that reaches past them is cut at the last entry, and a negative
// start or count converts nothing.
class GL1_Palette : public Palette {
public:
  // entries below 0 count as 0; the entries start at 0.
  explicit GL1_Palette(int entries);

  void setEntries(int first, const void* source, const SurfaceFormat& sourceFormat,
                  int count) override;
  void getEntries(int first, void* destination, const SurfaceFormat& destinationFormat,
                  int count) const override;
  int getEntryCount() const override { return count_; }
  SurfaceFormat getEntryFormat() const { return SurfaceFormat(SurfaceFormat::A8R8G8B8); }

private:
  lang::Array<unsigned char> entries_;
  int count_;
};

} // namespace gr

#endif
