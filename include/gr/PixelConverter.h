#ifndef GR_PIXELCONVERTER_H
#define GR_PIXELCONVERTER_H

#include "gr/SurfaceFormat.h"

#include <cstdint>

namespace gr {

// Converts runs of pixels channel by channel between two uncompressed surface
// formats, the work behind SurfaceFormat::copyPixels for differing formats.
// Both channel layouts and the way to convert are worked out once, at
// construction.
//
// Integer channels pass through 8-bit quantities: widened by shifting left
// (a 5-bit 31 becomes 248), narrowed by shifting right. An integer pixel
// starts with every bit outside the red mask set, then red, green, blue and
// alpha in turn replace their mask bits, and a channel the source lacks sets
// all of its mask bits. Float channels map 0..1 to 0..255 (clamped, truncated)
// and back as c / 255, where a channel the source lacks is 0.
class PixelConverter {
public:
  // palette (with entries in paletteFormat) is used only for a P4 or P8 source.
  PixelConverter(const SurfaceFormat& dstFormat, const SurfaceFormat& srcFormat,
                 const SurfaceFormat& paletteFormat, const void* palette);

  // False when nothing is written: a compressed format, or a palette source
  // without a palette or with a compressed palette format.
  bool isValid() const { return mode_ != MODE_NONE; }

  // Converts count pixels from src into dst; 4-bit formats advance half a
  // byte per pixel (a P4 source high half first, a 4-bit target low half
  // first). Takes the quickest way that gives the bytes of convertByChannels.
  void convert(void* dst, const void* src, int count) const;

  // The same, one pixel and one channel at a time.
  void convertByChannels(void* dst, const void* src, int count) const;

  // One side's channels (red, green, blue, alpha).
  struct Layout {
    bool isFloat;
    int bits;              // bits per pixel
    int bytes;             // bytes of an integer pixel: 0 to 4
    int floatBits;         // float formats: 16 or 32
    int position[4];       // float formats: index of the channel, or -1
    std::uint32_t mask[4]; // integer formats; contiguous, at most 8 bits each
    int maskBits[4];
    int shift[4];
  };

private:
  enum Mode {
    MODE_NONE,     // nothing to write
    MODE_CHANNELS, // the general way
    MODE_INTEGER,  // integer to integer, whole bytes
    MODE_BYTES,    // integer to integer, every channel a whole byte
  };

  void read(const unsigned char* pixel, int bitPosition, std::uint32_t c[4], float f[4]) const;
  void write(unsigned char* pixel, int bitPosition, const std::uint32_t c[4], const float f[4]) const;
  bool convertThroughTable(unsigned char* dst, const unsigned char* src, int count) const;
  // convert without the table.
  void convertRun(unsigned char* dst, const unsigned char* src, int count) const;
  // S and D: bytes of a source and of a destination pixel.
  template <int S, int D>
  static void convertIntegers(const PixelConverter& c, unsigned char* dst, const unsigned char* src, int count);
  template <int S, int D>
  static void convertBytes(const PixelConverter& c, unsigned char* dst, const unsigned char* src, int count);

  SurfaceFormat dstFormat_;
  SurfaceFormat paletteFormat_;
  const Layout* dst_;
  const Layout* channels_; // the source's, or the palette's when one is used
  int srcBits_;
  int paletteIndexBits_; // 8 or 4 with a palette, else 0
  int paletteEntryBytes_;
  const unsigned char* palette_;
  Mode mode_;
  // MODE_INTEGER and MODE_BYTES: per destination channel, what to keep of
  // the word so far, what to set, and how to move the source channel.
  std::uint32_t keep_[4], set_[4], srcMask_[4];
  int srcShift_[4], widen_[4], narrow_[4], dstShift_[4];
  // MODE_BYTES: per destination byte, the source byte, or -1 for 0xFF.
  int byteFrom_[4];
};

} // namespace gr

#endif
