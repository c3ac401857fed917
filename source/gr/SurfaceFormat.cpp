/*
 * Describes pixel formats by tables and computes row and image sizes and pixel copies from them. A
 * format's enum value is a direct index into the name and descriptor tables, so a new format needs
 * a row in both, at the position of its enum value. Uncompressed sizes follow from bits per pixel,
 * while block-compressed formats take branches of their own in getMemorySize and getPitch. Copies
 * between equal formats move raw bits; other pairs go through PixelConverter.
 */
#include "gr/SurfaceFormat.h"

#include "gr/PixelConverter.h"

#include <cstring>

namespace gr {

namespace {

// Channel masks apply to the pixel value read as one integer. They are 0 where the format has no
// such channel or stores none as an integer field, as with palette, compressed, float and depth
// formats.
struct Descriptor {
  int type;
  int bits;
  std::uint32_t red, green, blue, alpha;
};

const char* const kNames[SurfaceFormat::FORMAT_COUNT] = {
    "UNKNOWN",           "R8G8B8",           "B8G8R8",
    "A8R8G8B8",          "X8R8G8B8",         "X8B8G8R8",
    "A8B8G8R8",          "R5G6B5",           "R5G5B5",
    "R6G6B6",            "P4",               "P8",
    "L8",                "A8L8",             "A1R5G5B5",
    "X4R4G4B4",          "A4R4G4B4",         "A4B4G4R4",
    "R4G4B4A4",          "A1B5G5R5",         "R5G5B5A1",
    "R3G3B2",            "R3G2B3",           "A8",
    "A8R3G3B2",          "A8R3G2B3",         "DXT1",
    "DXT3",              "DXT5",             "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP", "RGB_PVRTC_GL_4BPP", "RGBA_PVRTC_GL_4BPP",
    "ETC1_RGB_4BPP",     "R16F",             "G16R16F",
    "A16B16G16R16F",     "R32F",             "G32R32F",
    "A32B32G32R32F",     "D32",              "D24",
    "D16",               "D24S8",
};

// Rows are found by position, not by their type field. Bits count storage rather than used bits:
// R6G6B6 fills 18 bits of a 32-bit pixel. L8 and A8L8 repeat one mask for red, green and blue, so
// the three channels read the same bits. The DXT rows have 0 bits because their sizes are counted
// in blocks.
const Descriptor kDescriptors[SurfaceFormat::FORMAT_COUNT] = {
    {SurfaceFormat::UNKNOWN, 0, 0, 0, 0, 0},
    {SurfaceFormat::R8G8B8, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::B8G8R8, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::A8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {SurfaceFormat::X8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::X8B8G8R8, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::A8B8G8R8, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {SurfaceFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {SurfaceFormat::R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {SurfaceFormat::R6G6B6, 32, 0x0003F000, 0x00000FC0, 0x0000003F, 0},
    {SurfaceFormat::P4, 4, 0, 0, 0, 0},
    {SurfaceFormat::P8, 8, 0, 0, 0, 0},
    {SurfaceFormat::L8, 8, 0xFF, 0xFF, 0xFF, 0},
    {SurfaceFormat::A8L8, 16, 0x00FF, 0x00FF, 0x00FF, 0xFF00},
    {SurfaceFormat::A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {SurfaceFormat::X4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0},
    {SurfaceFormat::A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {SurfaceFormat::A4B4G4R4, 16, 0x000F, 0x00F0, 0x0F00, 0xF000},
    {SurfaceFormat::R4G4B4A4, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
    {SurfaceFormat::A1B5G5R5, 16, 0x001F, 0x03E0, 0x7C00, 0x8000},
    {SurfaceFormat::R5G5B5A1, 16, 0xF800, 0x07C0, 0x003E, 0x0001},
    {SurfaceFormat::R3G3B2, 8, 0xE0, 0x1C, 0x03, 0},
    {SurfaceFormat::R3G2B3, 8, 0xE0, 0x18, 0x07, 0},
    {SurfaceFormat::A8, 8, 0, 0, 0, 0xFF},
    {SurfaceFormat::A8R3G3B2, 16, 0x00E0, 0x001C, 0x0003, 0xFF00},
    {SurfaceFormat::A8R3G2B3, 16, 0x00E0, 0x0018, 0x0007, 0xFF00},
    {SurfaceFormat::DXT1, 0, 0, 0, 0, 0},
    {SurfaceFormat::DXT3, 0, 0, 0, 0, 0},
    {SurfaceFormat::DXT5, 0, 0, 0, 0, 0},
    {SurfaceFormat::RGB_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SurfaceFormat::RGBA_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SurfaceFormat::RGB_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::ETC1_RGB_4BPP, 4, 0, 0, 0, 0},
    {SurfaceFormat::R16F, 16, 0, 0, 0, 0},
    {SurfaceFormat::G16R16F, 32, 0, 0, 0, 0},
    {SurfaceFormat::A16B16G16R16F, 64, 0, 0, 0, 0},
    {SurfaceFormat::R32F, 32, 0, 0, 0, 0},
    {SurfaceFormat::G32R32F, 64, 0, 0, 0, 0},
    {SurfaceFormat::A32B32G32R32F, 128, 0, 0, 0, 0},
    {SurfaceFormat::D32, 32, 0, 0, 0, 0},
    {SurfaceFormat::D24, 24, 0, 0, 0, 0},
    {SurfaceFormat::D16, 16, 0, 0, 0, 0},
    {SurfaceFormat::D24S8, 32, 0, 0, 0, 0},
};

// Float formats: bits per channel and the index of red, green, blue, alpha.
struct FloatChannels {
  int type;
  int bits;
  int position[4];
};

// Rows must follow the enum order from R16F to A32B32G32R32F, since floatChannelsOf subtracts R16F
// to get the index. A position of -1 marks an absent channel.
const FloatChannels kFloatChannels[] = {
    {SurfaceFormat::R16F, 16, {0, -1, -1, -1}},
    {SurfaceFormat::G16R16F, 16, {0, 1, -1, -1}},
    {SurfaceFormat::A16B16G16R16F, 16, {0, 1, 2, 3}},
    {SurfaceFormat::R32F, 32, {0, -1, -1, -1}},
    {SurfaceFormat::G32R32F, 32, {0, 1, -1, -1}},
    {SurfaceFormat::A32B32G32R32F, 32, {0, 1, 2, 3}},
};

// Gives null for a format outside the float range, which the callers turn into 0 bits or position
// -1.
const FloatChannels* floatChannelsOf(SurfaceFormat::Type type) {
  return type >= SurfaceFormat::R16F && type <= SurfaceFormat::A32B32G32R32F
             ? &kFloatChannels[type - SurfaceFormat::R16F]
             : nullptr;
}

// Negative sizes count as 0, and the widening to 64 bits keeps the size products below from
// overflowing an int.
std::uint64_t clamped(int size) { return size < 0 ? 0 : std::uint64_t(size); }

// Number of 4-pixel blocks that cover a size, rounded up: 6 gives (6 + 3) / 4 = 2, 1 gives 1 and 0
// gives 0.
std::uint64_t blocks(int size) { return (clamped(size) + 3) / 4; }

// Raises small sizes to the minimum that PVRTC data occupies; even a size of 0 becomes that
// minimum.
std::uint64_t atLeast(int size, std::uint64_t least) {
  std::uint64_t v = clamped(size);
  return v < least ? least : v;
}

} // namespace

// type_ indexes the table without a check, here and in the getters below, so it must lie below
// FORMAT_COUNT.
const char* SurfaceFormat::toString() const { return kNames[type_]; }

int SurfaceFormat::getBitsPerPixel() const { return kDescriptors[type_].bits; }

std::uint32_t SurfaceFormat::getRedMask() const { return kDescriptors[type_].red; }

std::uint32_t SurfaceFormat::getGreenMask() const { return kDescriptors[type_].green; }

std::uint32_t SurfaceFormat::getBlueMask() const { return kDescriptors[type_].blue; }

std::uint32_t SurfaceFormat::getAlphaMask() const { return kDescriptors[type_].alpha; }

int SurfaceFormat::getFloatChannelBits() const {
  const FloatChannels* f = floatChannelsOf(type_);
  return f ? f->bits : 0;
}

// Index of a channel (0 red, 1 green, 2 blue, 3 alpha) among the floats of a pixel; -1 if the
// format lacks it, is not a float format or the channel number is out of range.
int SurfaceFormat::getFloatChannelPosition(int channel) const {
  const FloatChannels* f = floatChannelsOf(type_);
  return f && channel >= 0 && channel < 4 ? f->position[channel] : -1;
}

std::uint64_t SurfaceFormat::getMemorySize(const SurfaceFormat& format, int width, int height) {
  switch (format.type_) {
  case DXT1:
    return blocks(width) * 8 * blocks(height);
  case DXT3:
  case DXT5:
    return blocks(width) * 16 * blocks(height);
  case RGB_PVRTC_GL_2BPP:
  case RGBA_PVRTC_GL_2BPP:
    // The smallest image takes 2 * 16 * 8 / 8 = 32 bytes, so a 4 x 4 level needs as much as a 16 x
    // 8 one.
    return 2 * atLeast(width, 16) * atLeast(height, 8) / 8;
  case RGB_PVRTC_GL_4BPP:
  case RGBA_PVRTC_GL_4BPP:
    // The minimum is 8 x 8 here, which again comes to 4 * 8 * 8 / 8 = 32 bytes.
    return 4 * atLeast(width, 8) * atLeast(height, 8) / 8;
  case ETC1_RGB_4BPP:
    // Whole 4 x 4 blocks of 8 bytes, also for sizes that are not multiples
    // of 4 (such as the 6 x 6 level of a 12 x 12 texture).
    return blocks(width) * 8 * blocks(height);
  default:
    // Each row is rounded up to whole bytes before the multiplication: a P4 image of 5 x 3 takes 3
    // bytes a row and 9 in all, not the 8 that 60 bits would need.
    return format.getPitch(width) * clamped(height);
  }
}

// For the DXT and ETC1 formats the result covers one row of blocks, that is four pixel rows, so it
// must not be multiplied by the pixel height.
std::uint64_t SurfaceFormat::getPitch(int width) const {
  switch (type_) {
  case DXT1:
    return blocks(width) * 8;
  case DXT3:
  case DXT5:
    return blocks(width) * 16;
  case RGB_PVRTC_GL_2BPP:
  case RGBA_PVRTC_GL_2BPP:
    // Equals the bytes of eight pixel rows, as the 8 rows cancel the 8 bits of a byte: width 16
    // gives 32.
    return 2 * atLeast(width, 16);
  case RGB_PVRTC_GL_4BPP:
  case RGBA_PVRTC_GL_4BPP:
    return 4 * atLeast(width, 8);
  case ETC1_RGB_4BPP:
    return blocks(width) * 8;
  default:
    return (clamped(width) * std::uint64_t(getBitsPerPixel()) + 7) / 8;
  }
}

void SurfaceFormat::copyPixels(void* dst, const void* src, const SurfaceFormat& dstFormat,
                               const SurfaceFormat& srcFormat, const SurfaceFormat& paletteFormat,
                               const void* palette, int count) {
  if (count <= 0)
    return;
  // The palette is not looked at for equal formats: P8 to P8 copies the indices as they are.
  if (dstFormat == srcFormat) {
    // The leading bits of a last, partly used byte (a P4 row of odd length)
    // are copied too, the rest of that byte is kept.
    std::uint64_t bits = std::uint64_t(count) * std::uint64_t(srcFormat.getBitsPerPixel());
    // memmove, because source and destination may overlap.
    std::memmove(dst, src, size_t(bits / 8));
    if (int rest = int(bits % 8)) {
      unsigned char* d = static_cast<unsigned char*>(dst) + bits / 8;
      unsigned char s = static_cast<const unsigned char*>(src)[bits / 8];
      // Three P4 pixels are 12 bits: one whole byte, then rest = 4 and keep = 0x0F. With 0xAB in
      // the destination and 0xCD in the source the last byte becomes 0xCB.
      unsigned keep = 0xFFu >> rest;
      *d = static_cast<unsigned char>((*d & keep) | (s & ~keep));
    }
    return;
  }
  PixelConverter(dstFormat, srcFormat, paletteFormat, palette).convert(dst, src, count);
}

} // namespace gr
