#ifndef GR_DXTBLOCK_H
#define GR_DXTBLOCK_H

#include <cstddef>
#include <cstdint>

namespace gr {

// Decoding of DXT1, DXT3 and DXT5 blocks: 4 x 4 texels each, 8 bytes (DXT1)
// or 16 bytes (DXT3, DXT5), little-endian. Colours come out as A8R8G8B8
// words. An image is addressed by its pitch, the bytes of one row of blocks.

// r5 * 255 / 31, g6 * 255 / 63, b5 * 255 / 31 (truncated), alpha 255.
std::uint32_t unpackR5G6B5(std::uint16_t color);

// The four colours of the 4-byte colour-block head (colour0, colour1).
// colour0 > colour1: the end points and the two thirds between them, rounded;
// otherwise the end points, their truncated mean and transparent black.
void decodeDXTColorBlock(const void* block, std::uint32_t colors[4]);

// The eight alphas of a DXT5 alpha block from its bytes 0 and 1: seven
// interpolated steps when alpha0 > alpha1, else five steps with 0 and 255.
void decodeDXT5AlphaBlock(const void* block, unsigned char alphas[8]);

// Texel (x, y) of a DXT1, DXT3 or DXT5 image as an A8R8G8B8 word.
std::uint32_t fetchDXT1Texel(std::ptrdiff_t pitch, int y, int x, const void* image);
std::uint32_t fetchDXT3Texel(std::ptrdiff_t pitch, int y, int x, const void* image);
std::uint32_t fetchDXT5Texel(std::ptrdiff_t pitch, int y, int x, const void* image);

} // namespace gr

#endif
