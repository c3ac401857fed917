// NTX textures (plain and Huffman-compressed) read by img::ImageReader: the
// header, then the rows in the reader's own format or the loaders' RGBA format.
#include "support/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzImageReader(data, size, io::FILETYPE_NTX);
}
