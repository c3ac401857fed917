// Version-2 PVR textures for img::ImageReader.
#include "img/ImageReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace img {

namespace {

const int HEADER = 52; // the length word and 48 bytes of fields
const unsigned CUBE_FLAG = 0x1000;
const unsigned ALPHA_FLAG = 0x8000;

unsigned u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

// Maps the low byte of the flags to a surface format. The alpha bit matters for codes 0x18 and
// 0x19 only; the other formats follow from the code alone. An unlisted code gives UNKNOWN, which
// readPVR refuses.
gr::SurfaceFormat formatOf(unsigned type, bool alpha) {
  switch (type) {
  case 0x10:
    return gr::SurfaceFormat::R4G4B4A4;
  case 0x11:
    return gr::SurfaceFormat::R5G5B5A1;
  case 0x12:
    return gr::SurfaceFormat::A8B8G8R8;
  case 0x13:
    return gr::SurfaceFormat::R5G6B5;
  case 0x15:
    return gr::SurfaceFormat::B8G8R8;
  case 0x16:
    return gr::SurfaceFormat::L8;
  case 0x17:
    return gr::SurfaceFormat::A8L8;
  case 0x18:
    return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP : gr::SurfaceFormat::RGB_PVRTC_GL_2BPP;
  case 0x19:
    return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP : gr::SurfaceFormat::RGB_PVRTC_GL_4BPP;
  case 0x1A:
    return gr::SurfaceFormat::A8R8G8B8;
  case 0x36:
    return gr::SurfaceFormat::ETC1_RGB_4BPP;
  default:
    return gr::SurfaceFormat::UNKNOWN;
  }
}

} // namespace

// Loads the whole texture into levels_, surface by surface and from the largest level down. Level
// l of surface s is therefore at s * levelCount_ + l: with 3 levels, level 1 of surface 2 is at
// index 7.
void ImageReader::readPVR() {
  unsigned char header[HEADER];
  readFully(header, 4);
  const std::int64_t headerLength = u32(header);
  if (headerLength < HEADER)
    lang::throwFormatted<io::IOException>("PVR {0} header corrupted, invalid header length ({1,0})",
                                          stream_->toString(), headerLength);
  readFully(header + 4, HEADER - 4);
  // A longer header is accepted and its extra bytes are ignored: a length of 64 skips 12.
  skipFully(headerLength - HEADER);

  // Height comes before width in this header. The fields are widened to 64 bits so that adding 1
  // to a mip count of 0xFFFFFFFF does not wrap to 0.
  const std::int64_t height = u32(header + 4);
  const std::int64_t width = u32(header + 8);
  // Counts the levels below the full-size one, hence the + 1 wherever the number of levels is
  // needed.
  const std::int64_t mipCount = u32(header + 12);
  const unsigned flags = u32(header + 16);
  const std::int64_t surfaces = u32(header + 48);
  const gr::SurfaceFormat format = formatOf(flags & 0xFF, (flags & ALPHA_FLAG) != 0);
  if (format == gr::SurfaceFormat::UNKNOWN)
    lang::throwFormatted("Unsupported surface format {0} while reading PVR texture: {1}",
                         flags & 0xFF, stream_->toString());
  checkSize(width, height);
  // The chain ends at 1 x 1.
  int chain = 1;
  // The OR has the same highest bit as the larger side. For 8 x 4 it is 12, which takes four
  // shifts to reach 0, so the chain has 4 levels: 8, 4, 2 and 1 wide.
  while ((width | height) >> chain)
    ++chain;
  if (mipCount + 1 > chain)
    lang::throwFormatted<io::IOException>("PVR {0} header corrupted, invalid mip-map count ({1,0})",
                                          stream_->toString(), mipCount);
  // mipCount is already limited by the chain, so the 64-bit product cannot overflow, and passing
  // this test makes the cast to recordCount_ exact.
  if (surfaces < 1 || surfaces * (mipCount + 1) > INT32_MAX)
    lang::throwFormatted<io::IOException>("PVR {0} header corrupted, invalid surface count ({1,0})",
                                          stream_->toString(), surfaces);

  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  bitsPerPixel_ = format.getBitsPerPixel();
  surfaceFormat_ = format;
  cube_ = (flags & CUBE_FLAG) != 0;
  levelCount_ = static_cast<int>(mipCount + 1);
  recordCount_ = static_cast<int>(levelCount_ * surfaces);
  // Pitch of the full-size level only; smaller levels have their own width in levels_.
  pitch_ = static_cast<int>(format.getPitch(width_));

  // The surface count is still only a claim of the file, so the first reservation is capped at 64
  // and the array grows as levels prove to be present.
  levels_.setCapacity(recordCount_ < 64 ? recordCount_ : 64);
  for (std::int64_t s = 0; s < surfaces; ++s) {
    for (int l = 0; l < levelCount_; ++l) {
      // A side that reaches 0 stays at 1: level 2 of an 8 x 2 texture is 2 x 1.
      const int w = width_ >> l > 0 ? width_ >> l : 1;
      const int h = height_ >> l > 0 ? height_ >> l : 1;
      const std::uint64_t size = gr::SurfaceFormat::getMemorySize(format, w, h);
      // Checked before anything is allocated for it.
      if (size > static_cast<std::uint64_t>(stream_->available()))
        throwReadFailed(stream_, static_cast<std::int64_t>(size));
      levels_.resize(levels_.size() + 1);
      // Taken anew after each resize, because growing the array may move its elements.
      Level& level = levels_[levels_.size() - 1];
      level.width = w;
      level.height = h;
      level.bytes.resize(static_cast<int>(size));
      readFully(level.bytes.data(), static_cast<std::int64_t>(size));
    }
  }
}

} // namespace img
