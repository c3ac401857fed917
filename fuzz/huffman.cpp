// The NTX Huffman decoder on raw blocks. Bytes 0 and 1 (little-endian) are
// the output's size in 16-bit words, the rest is the block. Malformed blocks
// throw io::IOException; nothing may be read or written outside the block
// and the output. One decoder serves every input, as in the image reader.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/Fuzz.h"
#include "img/HuffmanDecoder.h"
#include "io/IOException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  static img::HuffmanDecoder decoder;
  if (size < 2 || size > 1 << 20)
    return 0;
  int words = data[0] | data[1] << 8;
  // Exact sizes, so that the sanitizers see any access past either end.
  std::vector<uint8_t> block(data + 2, data + size);
  std::vector<uint8_t> out(2 * size_t(words));
  try {
    int n = decoder.decode(block.data(), int(block.size()), out.data(), words);
    fuzz::check(n >= 0 && n <= words);
  } catch (const io::IOException&) {
  }
  return 0;
}
