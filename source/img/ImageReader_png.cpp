// PNG through libpng for img::ImageReader.
#include "img/ImageReader.h"

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>

#include <png.h>

namespace img {

namespace {

const int SIGNATURE = 8;

// libpng's state during one read. libpng's errors longjmp back to runPng; no
// C++ object with a destructor may live in the frames they leave, so stream
// exceptions inside the read callback are parked in pending.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  io::InputStream* stream = nullptr;
  std::exception_ptr pending;
  char message[256] = "";
  // After readInfoStep: the header as transformed.
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  size_t rowBytes = 0;
  png_colorp plte = nullptr;
  int plteCount = 0;
  png_bytep trans = nullptr;
  int transCount = 0;
  // For readImageStep.
  png_bytepp rows = nullptr;
};

// Destroys the read and info structs on every way out of readPNG.
struct PngRelease {
  PngState& state;
  ~PngRelease() { png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr); }
};

void pngError(png_structp png, png_const_charp text) {
  PngState* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof(state->message), "%s", text);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void readPngData(png_structp png, png_bytep data, png_size_t length) {
  PngState* state = static_cast<PngState*>(png_get_io_ptr(png));
  try {
    if (length > INT_MAX || state->stream->read(data, static_cast<int>(length)) != static_cast<int>(length))
      ImageReader::throwReadFailed(state->stream, static_cast<std::int64_t>(length));
  } catch (...) {
    state->pending = std::current_exception();
  }
  // Outside the handler: the jump must not leave a caught exception behind.
  if (state->pending)
    png_error(png, "stream read failed");
}

bool runPng(PngState& state, void (*step)(PngState&)) {
  if (setjmp(png_jmpbuf(state.png)))
    return false;
  step(state);
  return true;
}

void readInfoStep(PngState& s) {
  png_set_read_fn(s.png, &s, readPngData);
  png_set_sig_bytes(s.png, SIGNATURE);
  png_set_user_limits(s.png, ImageReader::MAX_SIZE, ImageReader::MAX_SIZE);
  // Only IHDR, PLTE, tRNS, IDAT and IEND are read; the other chunks are
  // skipped unread. libpng would allocate (and clear) a text or profile
  // chunk's buffer by the length the file claims, up to 2 GB.
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(s.png, s.info);
  png_uint_32 width, height;
  int depth, color;
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &color, nullptr, nullptr, nullptr);
  if (depth < 8)
    png_set_expand(s.png);
  if (depth > 8)
    png_set_strip_16(s.png);
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &s.bitDepth, &s.colorType, nullptr, nullptr, nullptr);
  s.rowBytes = png_get_rowbytes(s.png, s.info);
  if (s.colorType == PNG_COLOR_TYPE_PALETTE)
    png_get_PLTE(s.png, s.info, &s.plte, &s.plteCount);
  if (png_get_valid(s.png, s.info, PNG_INFO_tRNS))
    png_get_tRNS(s.png, s.info, &s.trans, &s.transCount, nullptr);
}

void readImageStep(PngState& s) { png_read_image(s.png, s.rows); }

// A failed libpng step: the parked stream exception, else libpng's message.
void run(PngState& state, void (*step)(PngState&)) {
  if (runPng(state, step))
    return;
  if (state.pending)
    std::rethrow_exception(state.pending);
  lang::throwFormatted<io::IOException>("PNG {0} reading failed: {1}", state.stream->toString(),
                                        state.message);
}

} // namespace

void ImageReader::readPNG() {
  // A file shorter than the signature is cut when it begins it, and
  // otherwise no PNG at all (a text file or an empty one named .png).
  png_byte signature[SIGNATURE];
  const int got = stream_->read(signature, SIGNATURE);
  if (got > 0 && got < SIGNATURE && png_sig_cmp(signature, 0, got) == 0)
    throwReadFailed(stream_, SIGNATURE);
  if (got < SIGNATURE || png_sig_cmp(signature, 0, SIGNATURE) != 0)
    lang::throwFormatted<io::IOException>(
        "png_check_sig failed while loading \"{0}\". File is not png?", stream_->toString());

  PngState state;
  state.stream = stream_;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
  if (!state.png)
    lang::throwFormatted<io::IOException>("png_create_read_struct failed while loading \"{0}\"",
                                          stream_->toString());
  PngRelease release{state};
  state.info = png_create_info_struct(state.png);
  if (!state.info)
    lang::throwFormatted<io::IOException>("png_create_info_struct failed while loading \"{0}\"",
                                          stream_->toString());

  run(state, readInfoStep);
  switch (state.colorType) {
  case PNG_COLOR_TYPE_GRAY:
    surfaceFormat_ = gr::SurfaceFormat::L8;
    break;
  case PNG_COLOR_TYPE_RGB:
    surfaceFormat_ = gr::SurfaceFormat::B8G8R8;
    break;
  case PNG_COLOR_TYPE_PALETTE:
    surfaceFormat_ = gr::SurfaceFormat::P8;
    paletteFormat_ = gr::SurfaceFormat::A8R8G8B8;
    std::memset(palette_, 0xFF, sizeof(palette_));
    for (int i = 0; i < state.plteCount && i < 256; ++i) {
      palette_[4 * i] = state.plte[i].blue;
      palette_[4 * i + 1] = state.plte[i].green;
      palette_[4 * i + 2] = state.plte[i].red;
    }
    for (int i = 0; i < state.transCount && i < 256; ++i)
      palette_[4 * i + 3] = state.trans[i];
    break;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    surfaceFormat_ = gr::SurfaceFormat::A8L8;
    break;
  case PNG_COLOR_TYPE_RGB_ALPHA:
    surfaceFormat_ = gr::SurfaceFormat::A8B8G8R8;
    break;
  default:
    lang::throwFormatted<io::IOException>("PNG {0} has an unsupported color type",
                                          stream_->toString());
  }
  checkSize(state.width, state.height);
  width_ = static_cast<int>(state.width);
  height_ = static_cast<int>(state.height);
  bitsPerPixel_ = surfaceFormat_.getBitsPerPixel();
  pitch_ = static_cast<int>(gr::SurfaceFormat::getMemorySize(surfaceFormat_, width_, 1));
  if (state.bitDepth != 8 || state.rowBytes != static_cast<size_t>(pitch_))
    lang::throwFormatted<io::IOException>("PNG {0} has an unsupported bit depth",
                                          stream_->toString());
  levelCount_ = 1;
  recordCount_ = 1;

  levels_.resize(1);
  Level& level = levels_[0];
  level.width = width_;
  level.height = height_;
  // libpng writes every byte of every row.
  level.bytes.resizeForOverwrite(pitch_ * height_);
  lang::Array<png_bytep> rows(height_, nullptr);
  for (int y = 0; y < height_; ++y)
    rows[y] = reinterpret_cast<png_bytep>(level.bytes.data()) + std::ptrdiff_t(y) * pitch_;
  state.rows = rows.data();
  run(state, readImageStep);
}

} // namespace img
