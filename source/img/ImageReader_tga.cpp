// Targa headers and run-length rows of img::ImageReader.
#include "img/ImageReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

#include <cstring>

namespace img {

namespace {

const int HEADER = 18;
const int RUN_LENGTH_TYPES = 8; // image types above are run-length packed
const int GREY = 3;
const int GREY_RUN_LENGTH = 11;
// Together with MAX_PACKET this sizes the packet buffer in readTgaRow at 512 bytes, so the depth
// check in readTGA must not admit more.
const int MAX_PIXEL_BYTES = 4;
const int MAX_PACKET = 128;

unsigned u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

} // namespace

// Consumes the header, the id text and the colour map, which leaves the stream at the first pixel
// or packet. The members set here are what readTgaRow relies on.
void ImageReader::readTGA() {
  unsigned char h[HEADER];
  readFully(h, HEADER);
  const int idLength = h[0];
  const int mapType = h[1];
  const int imageType = h[2];
  const int mapFirst = static_cast<int>(u16(h + 3));
  const int mapLength = static_cast<int>(u16(h + 5));
  const int mapEntryBits = h[7];
  const int width = static_cast<int>(u16(h + 12));
  const int height = static_cast<int>(u16(h + 14));
  const int depth = h[16];
  const int descriptor = h[17];

  if (mapType > 1 || depth % 8 != 0 || (descriptor & 0xC0) != 0)
    lang::throwFormatted<io::IOException>("Invalid bits per pixel in {0}", stream_->toString());
  if (imageType > RUN_LENGTH_TYPES && depth < 8)
    lang::throwFormatted<io::IOException>("RLE Targa ({0}) not supported with 4-bit images",
                                          stream_->toString());
  // Together with the multiple-of-8 test above, this leaves depths of 8, 16, 24 and 32.
  if (depth < 8 || depth > 8 * MAX_PIXEL_BYTES)
    lang::throwFormatted<io::IOException>("Invalid bits per pixel in {0}", stream_->toString());
  skipFully(idLength);

  // The length decides, whatever the image type or depth, since the map's bytes lie before the
  // pixels and have to be consumed to reach them.
  if (mapLength > 0) {
    if (mapLength > 256 || mapFirst != 0)
      lang::throwFormatted<io::IOException>("Invalid color map length in {0}", stream_->toString());
    if (mapEntryBits != 24 && mapEntryBits != 32)
      lang::throwFormatted<io::IOException>("Invalid color map entry size in {0}",
                                            stream_->toString());
    readPalette(palette_, stream_, mapEntryBits / 8, mapLength);
  } else if (mapType == 1) {
    // The header announces a map but gives it no entries.
    lang::throwFormatted<io::IOException>("Invalid color map type in {0}", stream_->toString());
  } else if (imageType == GREY || imageType == GREY_RUN_LENGTH) {
    // Grey levels index a ramp.
    for (int i = 0; i < 256; ++i)
      std::memset(palette_ + 4 * i, i, 3);
  }
  checkSize(width, height);

  width_ = width;
  height_ = height;
  bitsPerPixel_ = depth;
  // Rows are not padded: 5 pixels of 24 bits take 15 bytes.
  pitch_ = depth / 8 * width;
  // A clear bit 0x20 means that the bottom row is stored first.
  bottomUp_ = (descriptor & 0x20) == 0;
  runLength_ = imageType > RUN_LENGTH_TYPES;
  recordCount_ = 1;
  switch (depth) {
  case 8:
    // Grey images take this path too: level 128 is used as an index, and the ramp's entry 128
    // holds 128 in its three colour bytes.
    surfaceFormat_ = gr::SurfaceFormat::P8;
    paletteFormat_ = gr::SurfaceFormat::X8B8G8R8;
    break;
  case 16:
    surfaceFormat_ = gr::SurfaceFormat::R5G5B5;
    break;
  case 24:
    surfaceFormat_ = gr::SurfaceFormat::R8G8B8;
    break;
  default:
    surfaceFormat_ = gr::SurfaceFormat::A8R8G8B8;
  }
}

// Unpacks one row into row, which must have room for width_ pixels. Rows have to be read in file
// order, as each call continues where the previous one left the stream.
void ImageReader::readTgaRow(unsigned char* row) {
  const int pixelBytes = bitsPerPixel_ / 8;
  unsigned char packet[MAX_PACKET * MAX_PIXEL_BYTES];
  for (int x = 0; x < width_;) {
    unsigned char header;
    readFully(&header, 1);
    // The low 7 bits hold the length minus one, so 0x00 is 1 pixel and 0x7F is 128, the most the
    // packet buffer holds.
    const int n = (header & 0x7F) + 1;
    // Cuts a packet at the row's end: at x = 90 in a row of 100, a packet of 20 keeps 10.
    const int kept = n < width_ - x ? n : width_ - x;
    unsigned char* out = row + x * pixelBytes;
    if (header & 0x80) {
      // A run stores a single pixel however long it is, so cutting it leaves nothing more to read.
      readFully(packet, pixelBytes);
      for (int i = 0; i < kept; ++i)
        std::memcpy(out + i * pixelBytes, packet, static_cast<size_t>(pixelBytes));
    } else {
      // Pixels past the row's end are read and dropped: rows start with a packet.
      readFully(packet, n * pixelBytes);
      std::memcpy(out, packet, static_cast<size_t>(kept * pixelBytes));
    }
    // n is at least 1 and x is below width_ here, so each pass advances and x ends exactly at
    // width_.
    x += kept;
  }
}

} // namespace img
