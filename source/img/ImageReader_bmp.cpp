// Windows and OS/2 bitmap headers of img::ImageReader.
#include "img/ImageReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

namespace img {

namespace {

// The file header comes first in every file and is read on its own, so it also serves as the base
// when the start of the pixel data is worked out.
const int FILE_HEADER = 14;
const int CORE_HEADER = 12;
const int INFO_HEADER = 40;
// Largest header accepted. It sizes the info buffer in readBMP, so the range check against it must
// stay ahead of the read that fills the buffer.
const int INFO_HEADER_V2 = 64;

unsigned u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Assembles little-endian bytes one by one, so neither alignment nor host byte order matters. The
// top byte is cast first because shifting a value of 0x80 or more by 24 would overflow an int.
unsigned u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

} // namespace

// Reads strictly forward and leaves the stream on the first pixel byte. The size and format
// members are set only after every check has passed, though palette_ is filled before the offset
// and size checks.
void ImageReader::readBMP() {
  // A file too short for the id is no BMP either (an empty one named .bmp);
  // one that begins with it is cut.
  unsigned char file[FILE_HEADER] = {};
  const int got = stream_->read(file, FILE_HEADER);
  if (!(got == 1 && file[0] == 'B') && (got < 2 || u16(file) != 0x4D42))
    lang::throwFormatted<io::IOException>("BMP {0} header corrupted, id invalid",
                                          stream_->toString());
  if (got != FILE_HEADER)
    throwReadFailed(stream_, FILE_HEADER);
  // Held in 64 bits so that an offset above 2 GB stays positive in the comparison and subtraction
  // below.
  const std::int64_t pixelOffset = u32(file + 10);

  unsigned char info[INFO_HEADER_V2];
  readFully(info, 4);
  const unsigned headerSize = u32(info);
  // Only a range check that protects the buffer: a size such as 20 passes here and is refused by
  // the last branch below.
  if (headerSize < CORE_HEADER || headerSize > INFO_HEADER_V2)
    lang::throwFormatted<io::IOException>("BMP {0} header corrupted, header wrong size",
                                          stream_->toString());
  readFully(info + 4, headerSize - 4);

  int width, height, bits, entryBytes;
  bool palette;
  if (headerSize == CORE_HEADER) {
    width = u16(info + 4);
    height = u16(info + 6);
    bits = u16(info + 10);
    if (bits != 8 && bits != 24)
      lang::throwFormatted<io::IOException>(
          "BMP {0} header corrupted, invalid bits per pixel ({1})", stream_->toString(), bits);
    entryBytes = 3;
    palette = bits == 8;
  } else if (headerSize == INFO_HEADER || headerSize == INFO_HEADER_V2) {
    width = u32(info + 4) & 0xFFFF;
    height = u32(info + 8) & 0xFFFF;
    bits = u16(info + 14);
    if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      lang::throwFormatted<io::IOException>(
          "BMP {0} header corrupted, invalid bits per pixel ({1})", stream_->toString(), bits);
    if (u16(info + 12) != 1)
      lang::throwFormatted<io::IOException>("BMP {0} header corrupted, invalid planes ({1})",
                                            stream_->toString(), u16(info + 12));
    if (u32(info + 16) != 0)
      lang::throwFormatted<io::IOException>("BMP {0} header corrupted, invalid compression ({1})",
                                            stream_->toString(), u32(info + 16));
    entryBytes = 4;
    palette = bits <= 8;
  } else {
    lang::throwFormatted<io::IOException>("BMP {0} header corrupted, header wrong size",
                                          stream_->toString());
  }

  int entries = 0;
  if (palette) {
    // A core header has no colours-used field.
    const int used = headerSize == CORE_HEADER ? 0 : static_cast<int>(u32(info + 32));
    // Zero means a full palette: 16 entries at 4 bits, 256 at 8 bits.
    entries = used <= 0 ? 1 << bits : used;
    if (entries > 256)
      lang::throwFormatted<io::IOException>(
          "BMP {0} header corrupted, invalid no of used colors ({1})", stream_->toString(),
          entries);
    readPalette(palette_, stream_, entryBytes, entries);
  }
  // An info header of 40 with 256 entries of 4 bytes gives 14 + 40 + 1024 = 1078; a core header
  // with 256 entries of 3 bytes gives 14 + 12 + 768 = 794.
  const std::int64_t dataStart = FILE_HEADER + std::int64_t(headerSize) + entries * entryBytes;
  if (pixelOffset < dataStart)
    lang::throwFormatted<io::IOException>(
        "BMP {0} header corrupted, invalid pixel data offset ({1,0})", stream_->toString(),
        pixelOffset);
  // The stream is not moved back, which is why an offset before dataStart was refused; a gap after
  // the palette is passed over.
  skipFully(pixelOffset - dataStart);
  checkSize(width, height);

  width_ = width;
  height_ = height;
  bitsPerPixel_ = bits;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes, one of them padding.
  pitch_ = (bits * width + 31) / 32 * 4;
  bottomUp_ = true;
  recordCount_ = 1;
  switch (bits) {
  case 4:
    surfaceFormat_ = gr::SurfaceFormat::P4;
    break;
  case 8:
    surfaceFormat_ = gr::SurfaceFormat::P8;
    break;
  case 16:
    surfaceFormat_ = gr::SurfaceFormat::R5G5B5;
    break;
  case 24:
    surfaceFormat_ = gr::SurfaceFormat::R8G8B8;
    break;
  // Only 32 bits can arrive here, as both header branches refuse other depths.
  default:
    surfaceFormat_ = gr::SurfaceFormat::X8R8G8B8;
  }
  if (palette)
    paletteFormat_ = gr::SurfaceFormat::X8B8G8R8;
}

} // namespace img
