#ifndef GR_ETC1BLOCK_H
#define GR_ETC1BLOCK_H

#include <cstdint>

namespace gr {

// Decoding of ETC1 blocks (OES_compressed_ETC1_RGB8_texture): 4 x 4 texels in
// 8 bytes, blocks stored row by row, (width + 3) / 4 blocks per row.

// Writes the eight pixels of one half of a block into rgb, 16 pixels of three
// bytes R, G, B row by row: base is the half's colour (0..255 per channel),
// modifiers its row of the modifier table, indices the block's big-endian
// pixel-index word (bytes 4 to 7). half 0 or 1; flip set: upper and lower
// 4 x 2 halves, clear: left and right 2 x 4 halves.
void decodeETC1SubBlock(unsigned char rgb[48], const int base[3], const int modifiers[4],
                        std::uint32_t indices, int half, bool flip);

// Decodes one 8-byte block into 16 pixels of R, G, B, top row first.
void decodeETC1Block(const void* block, unsigned char rgb[48]);

// Texel (x, y) of an ETC1 image of the width as an A8R8G8B8 word (alpha 255).
std::uint32_t fetchETC1Texel(const void* image, int y, int x, int width);

} // namespace gr

#endif
