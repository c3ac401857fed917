#ifndef FUZZ_SUPPORT_IMAGEREADERFUZZ_H
#define FUZZ_SUPPORT_IMAGEREADERFUZZ_H

// The body of the image reader fuzz targets: a reader of one kind on the
// input, its header fields checked, then every level delivered in the
// reader's own format and in the loaders' RGBA format.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileType.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "Fuzz.h"

namespace fuzz {

// Pixels delivered per input at most: larger images are valid but slow.
const std::int64_t MAX_PIXELS = 1 << 20;

inline void deliver(img::ImageReader& reader, gr::SurfaceFormat format) {
  const int w = reader.getWidth(), h = reader.getHeight();
  check(w >= 1 && w <= img::ImageReader::MAX_SIZE && h >= 1 && h <= img::ImageReader::MAX_SIZE);
  const int pitch = static_cast<int>(format.getPitch(w));
  // A guard byte past the end catches writes beyond the destination.
  std::vector<unsigned char> out(static_cast<size_t>(gr::SurfaceFormat::getMemorySize(format, w, h)) + 1, 0xA5);
  switch (reader.getFileType()) {
  case io::FILETYPE_BMP:
  case io::FILETYPE_TGA:
  case io::FILETYPE_NTX:
    reader.readSurface(w, out.data(), pitch, h, format, nullptr);
    break;
  case io::FILETYPE_JPG:
    reader.readJPGSurface(w, out.data(), pitch, h, format, nullptr);
    break;
  default:
    reader.readLevel(pitch, w, h, format, nullptr, out.data());
  }
  check(out.back() == 0xA5);
}

inline int fuzzImageReader(const uint8_t* data, size_t size, int kind) {
  quietLogs();
  if (size > 1 << 20)
    return 0;
  io::ByteArrayInputStream in(data, static_cast<int>(size));
  lang::Ptr<img::ImageReader> reader;
  try {
    reader = new img::ImageReader(&in, kind);
  } catch (const lang::Throwable&) {
    return 0;
  }
  check(reader->getLevelCount() >= 1 && reader->getRecordCount() >= reader->getLevelCount());
  check(reader->getPitch() >= 0);
  if (std::int64_t(reader->getWidth()) * reader->getHeight() > MAX_PIXELS)
    return 0;
  const bool rows = kind == io::FILETYPE_BMP || kind == io::FILETYPE_TGA || kind == io::FILETYPE_NTX ||
                    kind == io::FILETYPE_JPG;
  try {
    if (rows) {
      // The rows stream once: own format for even sizes, RGBA for odd ones.
      deliver(*reader, size % 2 ? gr::SurfaceFormat(gr::SurfaceFormat::A8B8G8R8) : reader->getSurfaceFormat());
    } else {
      for (int l = 0; l < reader->getLevelCount(); ++l)
        deliver(*reader, l % 2 ? reader->getSurfaceFormat() : gr::SurfaceFormat(gr::SurfaceFormat::A8B8G8R8));
    }
  } catch (const lang::Throwable&) {
  }
  return 0;
}

} // namespace fuzz

#endif
