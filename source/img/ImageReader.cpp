// img::ImageReader: dispatch by file kind, row and level delivery.
#include "img/ImageReader.h"

#include "JpegStream.h"

#include "io/FileType.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"

#include <climits>
#include <cstring>

namespace img {

namespace {

const int NTX_BLOCK_ROWS = 16;     // rows of indices per read of the NTX palette path
// The stream calls are given an int count, so 64-bit sizes are split into pieces of at most 2^30
// bytes.
const std::int64_t CHUNK = 1 << 30; // largest single stream read

[[noreturn]] void throwUnsupported(io::InputStream* in) {
  lang::throwFormatted<io::IOException>("Unsupported image file format while reading {0}",
                                        in->toString());
}

} // namespace

// The kind is decided by fileType alone, not by looking at the stream; a kind not listed throws
// from the constructor.
ImageReader::ImageReader(io::InputStream* in, int fileType)
    : stream_(in), width_(0), height_(0), bitsPerPixel_(0), pitch_(0), levelCount_(1), recordCount_(0),
      currentLevel_(0), palette_(), fileType_(fileType), bottomUp_(false), runLength_(false), cube_(false),
      ntxFlag_(false), memory_(nullptr, 0) {
  switch (fileType) {
  case io::FILETYPE_BMP:
    readBMP();
    break;
  case io::FILETYPE_TGA:
    readTGA();
    break;
  case io::FILETYPE_JPG:
    readJPG();
    break;
  case io::FILETYPE_PNG:
    readPNG();
    break;
  case io::FILETYPE_NTX:
    readNTX();
    break;
  case io::FILETYPE_PVR:
    readPVR();
    break;
  default:
    throwUnsupported(in);
  }
}

ImageReader::~ImageReader() { releaseJpeg(); }

void ImageReader::throwReadFailed(io::InputStream* in, std::int64_t bytes) {
  lang::throwFormatted<io::IOException>("Failed to read {0} bytes from {1}", bytes, in->toString());
}

// Widens entries to 4 bytes and swaps the first and third: 10 20 30 becomes 30 20 10 0.
// bytesPerEntry must be 3 or 4, and bytesPerEntry * count must not exceed PALETTE_BYTES, the size
// of the local buffer.
void ImageReader::readPalette(unsigned char* dst, io::InputStream* in, int bytesPerEntry, int count) {
  unsigned char stored[PALETTE_BYTES];
  const int size = bytesPerEntry * count;
  if (in->read(stored, size) != size)
    throwReadFailed(in, size);
  for (int i = 0; i < count; ++i, dst += 4) {
    const unsigned char* s = stored + i * bytesPerEntry;
    dst[0] = s[2];
    dst[1] = s[1];
    dst[2] = s[0];
    dst[3] = bytesPerEntry == 4 ? s[3] : 0;
  }
}

// Either all size bytes arrive or this throws; a short read is not retried. A size of 0 reads
// nothing.
void ImageReader::readFully(void* buffer, std::int64_t size) {
  char* p = static_cast<char*>(buffer);
  for (std::int64_t left = size; left > 0;) {
    const int n = static_cast<int>(left < CHUNK ? left : CHUNK);
    if (stream_->read(p, n) != n)
      throwReadFailed(stream_, size);
    p += n;
    left -= n;
  }
}

// Follows the same pieces and the same all-or-nothing rule as readFully.
void ImageReader::skipFully(std::int64_t size) {
  for (std::int64_t left = size; left > 0;) {
    const int n = static_cast<int>(left < CHUNK ? left : CHUNK);
    if (stream_->skip(n) != n)
      throwReadFailed(stream_, size);
    left -= n;
  }
}

void ImageReader::checkSize(std::int64_t width, std::int64_t height) const {
  if (width < 1 || width > MAX_SIZE || height < 1 || height > MAX_SIZE)
    lang::throwFormatted<io::IOException>("Image {0} has an invalid size ({1}x{2})",
                                          stream_->toString(), width, height);
}

// Fast path for two NTX cases: an unchanged format with tight rows goes straight into dst, and P8
// into the palette's own format is looked up here. Every false return comes before the stream is
// touched, so readSurface can still read the same pixels row by row.
bool ImageReader::readNtxDirect(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                                const void* dstPalette) {
  if (width != width_ || height != height_)
    return false;
  const int pixelBytes = surfaceFormat_.getBitsPerPixel() / 8;
  if (dstFormat == surfaceFormat_ && !dstPalette && dstPitch == pixelBytes * width) {
    readFully(dst, std::int64_t(pitch_) * height_);
    return true;
  }
  const int entryBytes = paletteFormat_.getBitsPerPixel() / 8;
  if (surfaceFormat_ != gr::SurfaceFormat::P8 || dstFormat != paletteFormat_ || dstPitch != entryBytes * width)
    return false;
  lang::TempBuffer indices(width * NTX_BLOCK_ROWS);
  const unsigned char* index = static_cast<const unsigned char*>(indices.data());
  unsigned char* out = static_cast<unsigned char*>(dst);
  for (int y = 0; y < height_; y += NTX_BLOCK_ROWS) {
    const int rows = height_ - y < NTX_BLOCK_ROWS ? height_ - y : NTX_BLOCK_ROWS;
    const int count = rows * width;
    readFully(indices.data(), count);
    // Entries are at most 4 bytes, so every index stays inside the palette.
    for (int i = 0; i < count; ++i, out += entryBytes)
      std::memcpy(out, palette_ + index[i] * entryBytes, static_cast<size_t>(entryBytes));
  }
  return true;
}

// Delivers an image in rows, clipped to the smaller width and height. PNG and PVR images are
// refused here. A destination larger than the image is only partly filled.
void ImageReader::readSurface(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                              const void* dstPalette) {
  const bool rowKind = fileType_ == io::FILETYPE_BMP || fileType_ == io::FILETYPE_TGA ||
                       fileType_ == io::FILETYPE_NTX || fileType_ == io::FILETYPE_JPG;
  if (!rowKind)
    throwUnsupported(stream_);
  if (fileType_ == io::FILETYPE_NTX && readNtxDirect(width, dst, dstPitch, height, dstFormat, dstPalette))
    return;

  const int count = width < width_ ? width : width_;
  // dstPitch has to hold the clipped row in the destination format, or the copies below would run
  // into the next row.
  if (count <= 0 || height <= 0 || std::int64_t(dstPitch) < std::int64_t(dstFormat.getPitch(count)))
    lang::throwFormatted<io::IOException>(
        "Destination of {0}x{1} pixels, {2} bytes a row, cannot take {3}", width, height, dstPitch,
        stream_->toString());
  const int bits = surfaceFormat_.getBitsPerPixel();
  const bool same = dstFormat == surfaceFormat_;
  lang::TempBuffer buffer(2 * pitch_);
  unsigned char* row = static_cast<unsigned char*>(buffer.data());
  // JPEG rows of the destination's format decode in place when they fit.
  const bool direct =
      fileType_ == io::FILETYPE_JPG && !bottomUp_ && same && count == width_ && dstPitch >= pitch_;
  int y = 0;
  // Advances by the number of rows readJpegRows returns, which need not be all that were asked
  // for. y then carries over, so the loop below handles only the rows left in the stream.
  if (direct) {
    const int rows = height < height_ ? height : height_;
    while (y < rows)
      y += readJpegRows(static_cast<unsigned char*>(dst) + std::ptrdiff_t(y) * dstPitch, dstPitch,
                        rows - y);
  }
  for (; y < height_; ++y) {
    if (fileType_ == io::FILETYPE_JPG)
      readJpegRows(row, pitch_, 1);
    else if (runLength_)
      readTgaRow(row);
    else
      readFully(row, pitch_);
    // Rows past the destination are still read, since the stream is sequential and in a bottom-up
    // image the wanted ones come last. With 4 stored rows and height 2, y = 0 to 3 maps to targets
    // 3, 2, 1, 0 and only the last two are copied.
    const int target = bottomUp_ ? height_ - 1 - y : y;
    if (target >= height)
      continue;
    unsigned char* out = static_cast<unsigned char*>(dst) + std::ptrdiff_t(target) * dstPitch;
    // The byte count is rounded up: 5 pixels of 4 bits are 20 bits and copy 3 bytes.
    if (same)
      std::memcpy(out, row, static_cast<size_t>((std::int64_t(count) * bits + 7) / 8));
    else
      gr::SurfaceFormat::copyPixels(out, row, dstFormat, surfaceFormat_, paletteFormat_, palette_, count);
  }
}

// Copies the current level and moves to the next, so calls must follow level order.
void ImageReader::readLevel(int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat, const void*,
                            void* dst) {
  if (currentLevel_ >= levels_.size())
    lang::throwFormatted<io::IOException>("No more levels to read from {0}", stream_->toString());
  const Level& level = levels_[currentLevel_];
  const gr::SurfaceFormat::Type type = surfaceFormat_.type();
  const bool pvrtc = type >= gr::SurfaceFormat::RGB_PVRTC_GL_2BPP && type <= gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP;
  const bool etc1 = type == gr::SurfaceFormat::ETC1_RGB_4BPP && dstFormat == surfaceFormat_;
  // Block-compressed data has no pixel rows to clip, so it is copied as one run, limited to the
  // smaller of the level and the room in dst.
  if (pvrtc || etc1) {
    const std::uint64_t room = gr::SurfaceFormat::getMemorySize(dstFormat, width, height);
    const std::uint64_t size = std::uint64_t(level.bytes.size());
    std::memcpy(dst, level.bytes.data(), static_cast<size_t>(size < room ? size : room));
  } else {
    const int w = width < level.width ? width : level.width;
    const int h = height < level.height ? height : level.height;
    const std::ptrdiff_t srcPitch = std::ptrdiff_t(surfaceFormat_.getBitsPerPixel()) * level.width / 8;
    gr::SurfaceFormat::copyRect(dst, surfaceFormat_, dstFormat, dstPitch, level.bytes.data(), srcPitch,
                                paletteFormat_, palette_, w, h);
  }
  nextLevel();
}

// Lends the stored bytes of a level without a copy when format, size and pitch match exactly and
// no palette, compression or partial bytes are involved. A mismatch returns null and keeps the
// level current, so readLevel can still be called for it.
const void* ImageReader::takeLevel(int dstPitch, int width, int height,
                                   const gr::SurfaceFormat& dstFormat) {
  if (currentLevel_ >= levels_.size())
    return nullptr;
  const Level& level = levels_[currentLevel_];
  const std::ptrdiff_t pitch = std::ptrdiff_t(surfaceFormat_.getBitsPerPixel()) * level.width / 8;
  if (dstFormat != surfaceFormat_ || surfaceFormat_.isPalette() || surfaceFormat_.isCompressed() ||
      surfaceFormat_.getBitsPerPixel() % 8 != 0 || width != level.width ||
      height != level.height || dstPitch != pitch ||
      level.bytes.size() != std::int64_t(pitch) * level.height)
    return nullptr;
  nextLevel();
  // nextLevel only moves the index, so level still refers to the same bytes; the returned pointer
  // depends on levels_ keeping them.
  return level.bytes.data();
}

// After the last level width_ and height_ keep that level's size, while currentLevel_ equals the
// level count, which makes readLevel throw and takeLevel return null.
void ImageReader::nextLevel() {
  if (++currentLevel_ < levels_.size()) {
    width_ = levels_[currentLevel_].width;
    height_ = levels_[currentLevel_].height;
  }
}

} // namespace img
