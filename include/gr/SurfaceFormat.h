#ifndef GR_SURFACEFORMAT_H
#define GR_SURFACEFORMAT_H

#include <cstddef>
#include <cstdint>

namespace gr {

// One of the 44 numbered pixel formats. Names put the most significant
// component first: A8R8G8B8 is the word 0xAARRGGBB, stored little-endian as
// the bytes B, G, R, A. Channel masks apply to a pixel read as a
// little-endian integer of getBitsPerPixel() bits. A plain value.
class SurfaceFormat {
public:
  enum Type {
    UNKNOWN,
    R8G8B8,
    B8G8R8,
    A8R8G8B8,
    X8R8G8B8,
    X8B8G8R8,
    A8B8G8R8,
    R5G6B5,
    R5G5B5,
    R6G6B6,
    P4,
    P8,
    L8,
    A8L8,
    A1R5G5B5,
    X4R4G4B4,
    A4R4G4B4,
    A4B4G4R4,
    R4G4B4A4,
    A1B5G5R5,
    R5G5B5A1,
    R3G3B2,
    R3G2B3,
    A8,
    A8R3G3B2,
    A8R3G2B3,
    DXT1,
    DXT3,
    DXT5,
    RGB_PVRTC_GL_2BPP,
    RGBA_PVRTC_GL_2BPP,
    RGB_PVRTC_GL_4BPP,
    RGBA_PVRTC_GL_4BPP,
    ETC1_RGB_4BPP,
    R16F,
    G16R16F,
    A16B16G16R16F,
    R32F,
    G32R32F,
    A32B32G32R32F,
    D32,
    D24,
    D16,
    D24S8,
    FORMAT_COUNT
  };

  SurfaceFormat(Type type = UNKNOWN) : type_(type < 0 || type >= FORMAT_COUNT ? UNKNOWN : type) {}
  // A format number as files store it; numbers out of range give UNKNOWN.
  explicit SurfaceFormat(int number)
      : type_(number < 0 || number >= FORMAT_COUNT ? UNKNOWN : Type(number)) {}

  Type type() const { return type_; }
  bool operator==(const SurfaceFormat& other) const { return type_ == other.type_; }
  bool operator!=(const SurfaceFormat& other) const { return type_ != other.type_; }

  // The name, e.g. "A8R8G8B8".
  const char* toString() const;
  int getBitsPerPixel() const;
  std::uint32_t getRedMask() const;
  std::uint32_t getGreenMask() const;
  std::uint32_t getBlueMask() const;
  std::uint32_t getAlphaMask() const;
  bool hasAlpha() const { return getAlphaMask() != 0; }
  // DXT1 to ETC1_RGB_4BPP.
  bool isCompressed() const { return type_ >= DXT1 && type_ <= ETC1_RGB_4BPP; }
  // R16F to A32B32G32R32F: channels of halves or floats, red first in memory.
  bool isFloat() const { return type_ >= R16F && type_ <= A32B32G32R32F; }
  // A palette index: P4 or P8.
  bool isPalette() const { return type_ == P4 || type_ == P8; }

  // For a float format: bits per channel (16 or 32) and the index of red,
  // green, blue or alpha (channel 0..3) among the pixel's values, -1 when the
  // pixel lacks it. 0 and -1 for every other format.
  int getFloatChannelBits() const;
  int getFloatChannelPosition(int channel) const;

  // Bytes of a width x height surface (height 1: of one row). Block formats
  // count whole blocks; rows of 4-bit pixels are rounded up to whole bytes.
  // Negative sizes count as 0.
  static std::uint64_t getMemorySize(const SurfaceFormat& format, int width, int height);
  // Bytes of one row, or of one row of blocks for the compressed formats.
  std::uint64_t getPitch(int width) const;

  // Converts count pixels of one row from srcFormat into dstFormat (see
  // PixelConverter). Equal formats are copied as bytes, a last half byte
  // included. A P4 or P8 source takes its channels from palette, whose
  // entries are in paletteFormat (both ignored for other sources; without a
  // palette nothing is written). Nothing is written when either format is
  // compressed. Widened channels are shifted, not replicated; in an integer
  // target a channel the source lacks is all ones (alpha opaque), in a float
  // target it is 0. P4 indices are read high half first.
  static void copyPixels(void* dst, const void* src, const SurfaceFormat& dstFormat,
                         const SurfaceFormat& srcFormat, const SurfaceFormat& paletteFormat,
                         const void* palette, int count);

  // Converts a width x height rectangle from srcFormat into dstFormat; rows
  // are pitch bytes apart (for DXT sources: one row of 4 x 4 blocks).
  // Uncompressed sources go through copyPixels row by row. DXT1, DXT3, DXT5
  // and ETC1_RGB_4BPP sources are decoded into A8R8G8B8 texels, then
  // converted without palette; ETC1 rows of blocks are found from the width
  // (srcPitch is not used). PVRTC sources and compressed destinations write
  // nothing.
  static void copyRect(void* dst, const SurfaceFormat& srcFormat, const SurfaceFormat& dstFormat,
                       std::ptrdiff_t dstPitch, const void* src, std::ptrdiff_t srcPitch,
                       const SurfaceFormat& paletteFormat, const void* palette, int width,
                       int height);

private:
  Type type_;
};

} // namespace gr

#endif
