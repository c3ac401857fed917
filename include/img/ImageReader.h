#ifndef IMG_IMAGEREADER_H
#define IMG_IMAGEREADER_H

#include "gr/SurfaceFormat.h"
#include "img/HuffmanDecoder.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Array.h"
#include "lang/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace io {
class InputStream;
}

namespace img {

struct JpegState;

// Reads an image file of one kind (io::FileType: BMP, TGA, JPG, PNG, NTX or
// PVR) from a stream it does not own. The constructor reads the header and
// gives the size, pixel format, palette and level count; the pixels are then
// delivered in the caller's format:
// - BMP, TGA and NTX through readSurface and JPEG through readJPGSurface,
//   which stream the rows from the file;
// - PNG and PVR through readLevel, one stored level per call (they are all
//   decoded by the constructor).
//
// Every failure is an io::IOException naming the stream (an unknown PVR pixel
// type is a lang::Exception); a short read is "Failed to read {0} bytes from
// {1}". Sizes, counts and offsets from the file are checked before use, and
// images are at most MAX_SIZE pixels wide and high. Main thread only: row
// buffers come from the scratch arena.
class ImageReader : public lang::Object {
public:
  // One decoded PNG or PVR level.
  struct Level {
    lang::Array<char> bytes;
    int width = 0;
    int height = 0;
  };

  // Largest width and height accepted.
  static constexpr int MAX_SIZE = 16384;
  // Bytes of the palette: 256 entries of at most 4 bytes.
  static constexpr int PALETTE_BYTES = 1024;

  // Reads the header (PNG and PVR: all pixels) of a file of kind fileType.
  // Other kinds throw "Unsupported image file format while reading {0}".
  ImageReader(io::InputStream* in, int fileType);
  ~ImageReader() override;

  // Size of the current level.
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  // Bits of one source pixel (0 for NTX).
  int getBitsPerPixel() const { return bitsPerPixel_; }
  // Bytes of one source row as stored (BMP rows padded to 4 bytes).
  int getPitch() const { return pitch_; }
  int getLevelCount() const { return levelCount_; }
  // Levels stored (PVR: levels x surfaces).
  int getRecordCount() const { return recordCount_; }
  const gr::SurfaceFormat& getSurfaceFormat() const { return surfaceFormat_; }
  // UNKNOWN when there is no palette.
  const gr::SurfaceFormat& getPaletteFormat() const { return paletteFormat_; }
  // PALETTE_BYTES bytes of entries in the palette format, zero past the file's.
  const unsigned char* getPalette() const { return palette_; }
  int getFileType() const { return fileType_; }
  bool isBottomUp() const { return bottomUp_; }
  bool isRunLength() const { return runLength_; }
  // PVR flag 0x1000, kept only.
  bool isCube() const { return cube_; }
  // NTX flag bit 0, kept only.
  bool getNtxFlag() const { return ntxFlag_; }

  // BMP, TGA, NTX (and the rows of JPEG): writes every row of the image into
  // dst in dstFormat, dstPitch bytes apart, top row first. Rows and pixels
  // beyond width x height are read and dropped. dstPalette is not used.
  void readSurface(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                   const void* dstPalette);
  // JPEG: readSurface, then finishes and frees the decompressor. Any failure
  // is "JPEG {0} reading failed".
  void readJPGSurface(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                      const void* dstPalette);
  // PNG and PVR: writes the current level (cut to width x height) into dst
  // and moves to the next, whose size becomes the reader's. PVRTC levels,
  // and ETC1 levels into ETC1, are copied as bytes.
  void readLevel(int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat, const void* unused,
                 void* dst);

  // PNG and PVR: the current level's stored bytes when readLevel would write
  // them unchanged (the destination is the level's format, size and pitch;
  // neither a palette nor a block-compressed format), and the move to the
  // next level; null and no move otherwise. The bytes last as long as the
  // reader.
  const void* takeLevel(int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat);
  // Throws io::IOException "Failed to read {0} bytes from {1}".
  [[noreturn]] static void throwReadFailed(io::InputStream* in, std::int64_t bytes);
  // Reads count palette entries of bytesPerEntry (3 or 4) bytes stored blue,
  // green, red[, extra] into dst as red, green, blue, extra or 0.
  static void readPalette(unsigned char* dst, io::InputStream* in, int bytesPerEntry, int count);

  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;

private:
  void readBMP();
  void readTGA();
  void readJPG();
  void readPNG();
  void readNTX();
  void readPVR();
  // Makes the next stored level current; its size becomes the reader's.
  void nextLevel();

  // Exactly size bytes from the stream, or throwReadFailed.
  void readFully(void* buffer, std::int64_t size);
  void skipFully(std::int64_t size);
  // Refuses sizes outside 1..MAX_SIZE.
  void checkSize(std::int64_t width, std::int64_t height) const;
  // NTX rows in one read, or palette indices expanded; false when the
  // destination allows neither.
  bool readNtxDirect(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                     const void* dstPalette);
  // One run-length Targa row of width_ pixels into row.
  void readTgaRow(unsigned char* row);
  // Up to count (at least 1) JPEG scanlines into the rows from row, pitch
  // bytes apart; answers how many it read (at least 1).
  int readJpegRows(unsigned char* row, std::ptrdiff_t pitch, int count);
  // Frees a live decompressor.
  void releaseJpeg();
  // "JPEG {0} reading failed", and when note is not empty ": " and note.
  [[noreturn]] void throwJpegFailed(const lang::String& note = lang::String()) const;

  io::InputStream* stream_;
  int width_;
  int height_;
  int bitsPerPixel_;
  int pitch_;
  int levelCount_;
  int recordCount_;
  int currentLevel_;
  unsigned char palette_[PALETTE_BYTES];
  gr::SurfaceFormat surfaceFormat_;
  gr::SurfaceFormat paletteFormat_;
  int fileType_;
  bool bottomUp_;
  bool runLength_;
  bool cube_;
  bool ntxFlag_;
  std::unique_ptr<JpegState> jpeg_;
  lang::Array<Level> levels_;
  io::ByteArrayInputStream memory_;
  HuffmanDecoder huffman_;
};

} // namespace img

#endif
