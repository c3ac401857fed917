/*
 * Copies a rectangle of pixels row by row, converting its format on the way. Uncompressed sources
 * go straight to copyPixels; DXT1, DXT3, DXT5 and ETC1 sources are first decoded texel by texel
 * into short A8R8G8B8 runs, which copyPixels then converts. A compressed source of another type,
 * or one with a compressed destination, leaves the destination untouched.
 */
#include "gr/SurfaceFormat.h"

#include "gr/DXTBlock.h"
#include "gr/ETC1Block.h"

namespace gr {

namespace {

// Texels decoded before each conversion into the destination format; even,
// so that runs into 4-bit destinations start on a byte.
const int kRun = 64;

// Relies on copyRect to let through only the four decodable types, so the default case means ETC1.
// That one finds its block row from the width and ignores srcPitch.
std::uint32_t fetchTexel(SurfaceFormat::Type type, const void* src, std::ptrdiff_t srcPitch,
                         int width, int y, int x) {
  switch (type) {
  case SurfaceFormat::DXT1:
    return fetchDXT1Texel(srcPitch, y, x, src);
  case SurfaceFormat::DXT3:
    return fetchDXT3Texel(srcPitch, y, x, src);
  case SurfaceFormat::DXT5:
    return fetchDXT5Texel(srcPitch, y, x, src);
  default:
    return fetchETC1Texel(src, y, x, width);
  }
}

} // namespace

void SurfaceFormat::copyRect(void* dst, const SurfaceFormat& srcFormat,
                             const SurfaceFormat& dstFormat, std::ptrdiff_t dstPitch,
                             const void* src, std::ptrdiff_t srcPitch,
                             const SurfaceFormat& paletteFormat, const void* palette, int width,
                             int height) {
  if (width <= 0 || height <= 0)
    return;
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (!srcFormat.isCompressed()) {
    for (int y = 0; y < height; ++y, d += dstPitch, s += srcPitch)
      copyPixels(d, s, dstFormat, srcFormat, paletteFormat, palette, width);
    return;
  }
  Type type = srcFormat.type();
  bool decodable = type == DXT1 || type == DXT3 || type == DXT5 || type == ETC1_RGB_4BPP;
  int dstBits = dstFormat.getBitsPerPixel();
  if (!decodable || dstBits == 0 || dstFormat.isCompressed())
    return;
  const SurfaceFormat texelFormat(A8R8G8B8);
  // Only d advances here: srcPitch spans a row of 4x4 blocks, and the fetch functions find the
  // block from y themselves.
  for (int y = 0; y < height; ++y, d += dstPitch) {
    for (int x0 = 0; x0 < width; x0 += kRun) {
      // A width of 150 gives runs of 64, 64 and 22.
      int n = width - x0 < kRun ? width - x0 : kRun;
      std::uint32_t texels[kRun];
      for (int i = 0; i < n; ++i)
        texels[i] = fetchTexel(type, src, srcPitch, width, y, x0 + i);
      // A8R8G8B8 words are the little-endian bytes B, G, R, A in memory.
      unsigned char bytes[4 * kRun];
      for (int i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b)
          bytes[4 * i + b] = static_cast<unsigned char>(texels[i] >> (8 * b));
      // x0 is a multiple of 64, so the division is exact: x0 = 64 at 4 bits per pixel is byte 32.
      copyPixels(d + std::ptrdiff_t(x0) * dstBits / 8, bytes, dstFormat, texelFormat,
                 SurfaceFormat(), nullptr, n);
    }
  }
}

} // namespace gr
