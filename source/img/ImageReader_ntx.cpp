// NTX texture headers (and compressed bodies) for img::ImageReader.
#include "img/ImageReader.h"

#include "io/DataCorruptedException.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

#include <climits>
#include <cstring>

namespace img {

namespace {

const int HEADER = 14;
const int FIRST_VERSION = 259;
const int LAST_VERSION = 260;
const int FLAG_KEPT = 1;
const int FLAG_COMPRESSED = 2;
// With at most 256 entries, this keeps the palette read within 1024 bytes.
const int MAX_ENTRY_BITS = 32;

unsigned u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

unsigned u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

// Rows of whole bytes that copyPixels can read.
bool isByteFormat(const gr::SurfaceFormat& format) {
  const int bits = format.getBitsPerPixel();
  // The test for bits above 0 is needed because 0 % 8 is 0 as well.
  return format != gr::SurfaceFormat::UNKNOWN && !format.isCompressed() && !format.isPalette() && bits > 0 &&
         bits % 8 == 0;
}

} // namespace

// Checks the header, unpacks the body into memory_ if it is compressed, then takes the palette
// from whichever stream is current. On return stream_ stands at the pixels, so later row reads
// need not know whether the file was packed.
void ImageReader::readNTX() {
  unsigned char header[HEADER];
  readFully(header, HEADER);
  const int version = static_cast<int>(u16(header));
  if (version < FIRST_VERSION || version > LAST_VERSION)
    lang::throwFormatted<io::IOException>(
        "NTX file {0} has incorrect version ({1}, expected to be from {2} to {3}",
        stream_->toString(), version, FIRST_VERSION, LAST_VERSION);
  const int width = static_cast<int>(u16(header + 2));
  const int height = static_cast<int>(u16(header + 4));
  const int formatNumber = static_cast<int>(u16(header + 6));
  const int entries = static_cast<int>(u16(header + 8));
  const int flags = header[10];

  checkSize(width, height);
  const gr::SurfaceFormat format(formatNumber);
  const int entryBits = format.getBitsPerPixel();
  // When there are entries, the format number in the header describes the palette entries and not
  // the pixels, which are then one-byte indexes.
  if (entries != 0 && (!isByteFormat(format) || entryBits > MAX_ENTRY_BITS || entries > 256))
    lang::throwFormatted<io::IOException>(
        "NTX file {0} has an invalid palette ({1} entries of {2})", stream_->toString(), entries,
        format.toString());
  if (entries == 0 && !isByteFormat(format))
    lang::throwFormatted<io::IOException>("NTX file {0} has an unsupported surface format ({1})",
                                          stream_->toString(), formatNumber);

  if (flags & FLAG_COMPRESSED) {
    unsigned char count[4];
    readFully(count, 4);
    // The count is in 16-bit words. 64 bits keep 2 * words from wrapping before it is compared
    // with INT_MAX.
    const std::int64_t words = u32(count);
    // Everything left in the stream is the packed block. It also limits the claimed count: 10
    // packed bytes can yield at most 80 words, so a larger claim is refused before memory is
    // reserved for it.
    const int packedSize = stream_->available();
    // Every symbol takes at least one bit of the block.
    if (2 * words > INT_MAX || words > 8 * std::int64_t(packedSize))
      lang::throwFormatted<io::IOException>("NTX file {0} has an invalid word count ({1,0})",
                                            stream_->toString(), words);
    lang::Array<char> packed;
    packed.resize(packedSize);
    readFully(packed.data(), packedSize);
    // Sized in bytes, while decode below takes the count in words: 3 words need 6 bytes.
    memory_.reset(static_cast<int>(2 * words), nullptr);
    if (words > 0)
      std::memset(memory_.data(), 0, static_cast<size_t>(2 * words));
    try {
      huffman_.decode(packed.data(), packedSize, memory_.data(), static_cast<int>(words));
    } catch (const io::DataCorruptedException& e) {
      // The decoder knows bytes only: the refusal gets the file's name.
      lang::throwFormatted<io::DataCorruptedException>("NTX file {0}: {1}", stream_->toString(),
                                                       e.getMessageText());
    }
    // The name has to be taken before stream_ is switched, while it still refers to the file.
    memory_.setName(stream_->toString());
    // memory_ is a member, so the pointer stays usable after this method returns. The palette read
    // below already comes from the unpacked bytes.
    stream_ = &memory_;
  }

  width_ = width;
  height_ = height;
  surfaceFormat_ = format;
  levelCount_ = 1;
  recordCount_ = 1;
  ntxFlag_ = (flags & FLAG_KEPT) != 0;
  // Moves the header's format to the palette and makes the surface indexed. This must come before
  // the pitch is computed.
  if (entries != 0) {
    paletteFormat_ = format;
    surfaceFormat_ = gr::SurfaceFormat::P8;
    // Entries are read as they stand in the file: 256 entries of 32 bits fill 1024 bytes.
    readFully(palette_, entries * (entryBits / 8));
  }
  // Rows carry no padding. A 16-bit format 100 pixels wide gives 200, and with a palette the pitch
  // is the width itself. The division is exact because isByteFormat admits whole bytes only.
  pitch_ = surfaceFormat_.getBitsPerPixel() / 8 * width_;
}

} // namespace img
