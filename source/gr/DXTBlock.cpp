/*
 * Decodes single texels of DXT1, DXT3 and DXT5 images to A8R8G8B8 words. Each fetch finds the 4x4
 * block that holds the texel, expands the block's small colour table and picks an entry by the
 * texel's bits; DXT3 and DXT5 then put in alpha from the 8 bytes before the colour block. Nothing
 * is cached between calls or checked against the image size, so the caller must keep x and y
 * inside the image.
 */
#include "gr/DXTBlock.h"

namespace gr {

namespace {

const unsigned char* bytesOf(const void* p) { return static_cast<const unsigned char*>(p); }

unsigned word16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

unsigned channel(std::uint32_t color, int shift) { return (color >> shift) & 0xFF; }

// The block of texel (x, y) in an image of blockBytes-byte blocks.
const unsigned char* blockOf(std::ptrdiff_t pitch, int y, int x, const void* image,
                             int blockBytes) {
  // pitch is the distance between rows of blocks, not rows of texels: y = 0 to 3 all use the first
  // row.
  return bytesOf(image) + std::ptrdiff_t(y / 4) * pitch + std::ptrdiff_t(x / 4) * blockBytes;
}

// The colour of texel (x, y) from the colour block at block.
std::uint32_t colorTexel(const unsigned char* block, int y, int x) {
  std::uint32_t colors[4];
  decodeDXTColorBlock(block, colors);
  // One byte per row with 2 bits per texel, the leftmost in the lowest bits.
  return colors[(block[4 + y % 4] >> (2 * (x % 4))) & 3];
}

} // namespace

// Scales to 0..255 and truncates: a 5-bit 16 becomes 16 * 255 / 31 = 131, while 31 becomes exactly
// 255.
std::uint32_t unpackR5G6B5(std::uint16_t color) {
  unsigned r = (color >> 11) & 31, g = (color >> 5) & 63, b = color & 31;
  return argb(255, r * 255 / 31, g * 255 / 63, b * 255 / 31);
}

// The order of the two stored colours selects the table: c0 > c1 adds two blends at the thirds,
// otherwise there is one midpoint and a transparent black.
void decodeDXTColorBlock(const void* block, std::uint32_t colors[4]) {
  const unsigned char* p = bytesOf(block);
  unsigned c0 = word16(p), c1 = word16(p + 2);
  colors[0] = unpackR5G6B5(std::uint16_t(c0));
  colors[1] = unpackR5G6B5(std::uint16_t(c1));
  unsigned e[2][3];
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c)
      e[i][c] = channel(colors[i], 16 - 8 * c);
  // Compares the packed 16-bit values, not the expanded colours. The + 1 rounds the thirds to
  // nearest.
  if (c0 > c1) {
    colors[2] = argb(255, (2 * e[0][0] + e[1][0] + 1) / 3, (2 * e[0][1] + e[1][1] + 1) / 3,
                     (2 * e[0][2] + e[1][2] + 1) / 3);
    colors[3] = argb(255, (e[0][0] + 2 * e[1][0] + 1) / 3, (e[0][1] + 2 * e[1][1] + 1) / 3,
                     (e[0][2] + 2 * e[1][2] + 1) / 3);
  } else {
    colors[2] = argb(255, (e[0][0] + e[1][0]) / 2, (e[0][1] + e[1][1]) / 2,
                     (e[0][2] + e[1][2]) / 2);
    colors[3] = 0;
  }
}

// Again the order of the endpoints chooses: a0 > a1 gives six steps between them, otherwise four
// steps plus fixed 0 and 255. For 255 and 0 the first step is (6 * 255 + 3) / 7 = 219.
void decodeDXT5AlphaBlock(const void* block, unsigned char alphas[8]) {
  const unsigned char* p = bytesOf(block);
  unsigned a0 = p[0], a1 = p[1];
  alphas[0] = static_cast<unsigned char>(a0);
  alphas[1] = static_cast<unsigned char>(a1);
  if (a0 > a1) {
    for (unsigned i = 1; i <= 6; ++i)
      alphas[1 + i] = static_cast<unsigned char>(((7 - i) * a0 + i * a1 + 3) / 7);
  } else {
    for (unsigned i = 1; i <= 4; ++i)
      alphas[1 + i] = static_cast<unsigned char>(((5 - i) * a0 + i * a1 + 2) / 5);
    alphas[6] = 0;
    alphas[7] = 255;
  }
}

std::uint32_t fetchDXT1Texel(std::ptrdiff_t pitch, int y, int x, const void* image) {
  return colorTexel(blockOf(pitch, y, x, image, 8), y, x);
}

std::uint32_t fetchDXT3Texel(std::ptrdiff_t pitch, int y, int x, const void* image) {
  const unsigned char* block = blockOf(pitch, y, x, image, 16);
  // Each row is a 16-bit word with 4 bits per texel. Multiplying by 0x11 repeats the nibble, so 15
  // becomes 255 and 8 becomes 136.
  unsigned alpha = ((word16(block + 2 * (y % 4)) >> (4 * (x % 4))) & 15) * 0x11;
  return std::uint32_t(alpha) << 24 | (colorTexel(block + 8, y, x) & 0xFFFFFF);
}

std::uint32_t fetchDXT5Texel(std::ptrdiff_t pitch, int y, int x, const void* image) {
  const unsigned char* block = blockOf(pitch, y, x, image, 16);
  unsigned char alphas[8];
  decodeDXT5AlphaBlock(block, alphas);
  // Sixteen 3-bit numbers, least significant first, in two 24-bit groups.
  int texel = 4 * (y % 4) + x % 4;
  // Texel 9 (row 2, column 1) is in the second group, bytes 5 to 7 of the block, at bit 3.
  const unsigned char* group = block + 2 + 3 * (texel / 8);
  unsigned bits = unsigned(group[0]) | unsigned(group[1]) << 8 | unsigned(group[2]) << 16;
  unsigned alpha = alphas[(bits >> (3 * (texel % 8))) & 7];
  return std::uint32_t(alpha) << 24 | (colorTexel(block + 8, y, x) & 0xFFFFFF);
}

} // namespace gr
