/*
 * Decodes ETC1 blocks of 4x4 texels to RGB bytes. A block is cut into two halves, each with a base
 * colour and a row of brightness modifiers; each texel's 2-bit index picks the modifier added to
 * all three channels. fetchETC1Texel decodes the whole block for each texel it returns.
 */
#include "gr/ETC1Block.h"

#include <cstddef>

namespace gr {

namespace {

// Ordered by the 2-bit index: its high bit gives the sign, its low bit the larger step.
const int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},   {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

unsigned char clamp255(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Repeats the top bits below, so 31 becomes 255 and 16 becomes 132.
int widen5(int c) { return (c << 3) | (c >> 2); }

} // namespace

void decodeETC1SubBlock(unsigned char rgb[48], const int base[3], const int modifiers[4],
                        std::uint32_t indices, int half, bool flip) {
  for (int i = 0; i < 8; ++i) {
    // Flipped halves are 4 x 2 (upper, lower), others 2 x 4 (left, right).
    int column = flip ? i % 4 : 2 * half + i % 2;
    int row = flip ? 2 * half + i / 4 : i / 2;
    // Indices run down the columns, with the low bits in the lower 16 bits of the word and the
    // high bits in the upper 16.
    int bit = 4 * column + row;
    int index = int((indices >> (16 + bit)) & 1) << 1 | int((indices >> bit) & 1);
    unsigned char* out = rgb + 3 * (4 * row + column);
    for (int c = 0; c < 3; ++c)
      out[c] = clamp255(base[c] + modifiers[index]);
  }
}

void decodeETC1Block(const void* block, unsigned char rgb[48]) {
  const unsigned char* p = static_cast<const unsigned char*>(block);
  int base[2][3];
  // Differential mode: the second base is the first plus a small delta. The byte 0x85 holds 16 and
  // -3, so the bases are 16 and 13 before widening.
  if (p[3] & 2) {
    for (int c = 0; c < 3; ++c) {
      int first = p[c] >> 3;
      int delta = (p[c] & 7) ^ 4; // 3-bit two's complement: 4..7 are -4..-1
      delta -= 4;
      base[0][c] = widen5(first);
      base[1][c] = widen5((first + delta) & 31);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      // Times 17 repeats the nibble, so 15 becomes 255.
      base[0][c] = (p[c] >> 4) * 17;
      base[1][c] = (p[c] & 15) * 17;
    }
  }
  std::uint32_t indices = std::uint32_t(p[4]) << 24 | std::uint32_t(p[5]) << 16 |
                          std::uint32_t(p[6]) << 8 | p[7];
  bool flip = p[3] & 1;
  decodeETC1SubBlock(rgb, base[0], kModifiers[p[3] >> 5], indices, 0, flip);
  decodeETC1SubBlock(rgb, base[1], kModifiers[(p[3] >> 2) & 7], indices, 1, flip);
}

std::uint32_t fetchETC1Texel(const void* image, int y, int x, int width) {
  // Rounds up to whole blocks: a width of 5 takes two blocks per row.
  std::ptrdiff_t blocksPerRow = (std::ptrdiff_t(width) + 3) / 4;
  const unsigned char* block =
      static_cast<const unsigned char*>(image) + 8 * (blocksPerRow * (y / 4) + x / 4);
  unsigned char rgb[48];
  decodeETC1Block(block, rgb);
  const unsigned char* t = rgb + 3 * (4 * (y % 4) + x % 4);
  return 0xFF000000u | std::uint32_t(t[0]) << 16 | std::uint32_t(t[1]) << 8 | t[2];
}

} // namespace gr
