/*
 * Stores palette colours in one internal four-byte format and converts on the way in and out
 * through copyPixels. Null pointers, negative starts and non-positive counts make both copies do
 * nothing.
 */
#include "gr/gl1/GL1_Palette.h"

#include <climits>

namespace gr {

namespace {

const int entryBytes = 4;

} // namespace

GL1_Palette::GL1_Palette(int entries) : count_(entries > 0 ? entries : 0) {
  // Keeps count_ * entryBytes within int, for the resize here and the index in setEntries.
  if (count_ > INT_MAX / entryBytes)
    count_ = INT_MAX / entryBytes;
  entries_.resize(count_ * entryBytes);
}

void GL1_Palette::setEntries(int first, const void* source, const SurfaceFormat& sourceFormat,
                             int count) {
  if (!source || first < 0 || count <= 0 || first >= count_)
    return;
  // Subtracting avoids the overflow that first + count could hit. With 256 entries, first 250 and
  // count 10, six are copied.
  if (count > count_ - first)
    count = count_ - first;
  SurfaceFormat::copyPixels(&entries_[first * entryBytes], source, getEntryFormat(), sourceFormat,
                            SurfaceFormat(), nullptr, count);
}

void GL1_Palette::getEntries(int first, void* destination, const SurfaceFormat& destinationFormat,
                             int count) const {
  if (!destination || first < 0 || count <= 0)
    return;
  if (count > count_)
    count = count_;
  // The offset counts whole pixels of the destination format.
  std::uint64_t offset = std::uint64_t(first) * destinationFormat.getBitsPerPixel() / 8;
  SurfaceFormat::copyPixels(static_cast<unsigned char*>(destination) + offset, entries_.data(),
                            destinationFormat, getEntryFormat(), SurfaceFormat(), nullptr, count);
}

} // namespace gr
