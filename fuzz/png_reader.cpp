// PNG files (libpng) read by img::ImageReader: the header, then every level
// in the reader's own format or the loaders' RGBA format.
#include "support/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader decodes the whole image at once: skip headers of huge images.
  if (size >= 24) {
    auto be32 = [data](int at) {
      return std::uint64_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
    };
    if (be32(16) * be32(20) > std::uint64_t(fuzz::MAX_PIXELS))
      return 0;
  }
  return fuzz::fuzzImageReader(data, size, io::FILETYPE_PNG);
}
