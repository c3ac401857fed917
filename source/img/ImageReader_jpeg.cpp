// JPEG through libjpeg for img::ImageReader.
#include "img/ImageReader.h"

#include "JpegStream.h"

#include "io/FileStart.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"

#include <jerror.h>

namespace img {

namespace {

// A failed libjpeg step: the parked stream exception, else libjpeg's message.
[[noreturn]] void rethrowJpeg(JpegState& state, io::InputStream* in) {
  if (state.pending) {
    std::exception_ptr pending = state.pending;
    state.pending = nullptr;
    std::rethrow_exception(pending);
  }
  lang::throwFormatted<io::IOException>("JPEG {0}: {1}", in->toString(), state.message);
}

void run(JpegState& state, void (*step)(JpegState&), io::InputStream* in) {
  if (!runJpeg(state, step))
    rethrowJpeg(state, in);
}

} // namespace

void ImageReader::releaseJpeg() {
  if (jpeg_ && jpeg_->created)
    jpeg_destroy_decompress(&jpeg_->cinfo);
  jpeg_.reset();
}

void ImageReader::throwJpegFailed(const lang::String& note) const {
  if (!note.empty())
    lang::throwFormatted<io::IOException>("JPEG {0} reading failed: {1}", stream_->toString(),
                                          note);
  lang::throwFormatted<io::IOException>("JPEG {0} reading failed", stream_->toString());
}

void ImageReader::readJPG() {
  try {
    jpeg_.reset(new JpegState());
    JpegState& state = *jpeg_;
    run(state, createStep, stream_);
    setJpegStreamSource(&state.cinfo, stream_);
    run(state, readHeaderStep, stream_);
    checkSize(state.cinfo.image_width, state.cinfo.image_height);
    run(state, startStep, stream_);
    if (state.cinfo.output_components != 3)
      lang::throwFormatted<io::IOException>("Grayscale JPG ({0}) is not supported",
                                            stream_->toString());
    width_ = static_cast<int>(state.cinfo.output_width);
    height_ = static_cast<int>(state.cinfo.output_height);
    checkSize(width_, height_);
    bitsPerPixel_ = 8 * state.cinfo.output_components;
    pitch_ = state.cinfo.output_components * width_;
    recordCount_ = 1;
    surfaceFormat_ = gr::SurfaceFormat::B8G8R8;
  } catch (const lang::Exception&) {
    // A file that is no JPEG at all (empty, or without the start-of-image
    // marker, such as a text file named .jpg) is said to be one; any other
    // failure keeps its cause in the log.
    lang::String note;
    if (jpeg_ && (jpeg_->error.msg_code == JERR_INPUT_EMPTY || jpeg_->error.msg_code == JERR_NO_SOI))
      note = "not a JPEG file, " + io::fileStart(jpeg_->start, jpeg_->startCount);
    releaseJpeg();
    throwJpegFailed(note);
  } catch (...) {
    releaseJpeg();
    throw;
  }
}

int ImageReader::readJpegRows(unsigned char* row, std::ptrdiff_t pitch, int count) {
  if (!jpeg_)
    throwJpegFailed();
  jpeg_->row = row;
  jpeg_->pitch = pitch;
  jpeg_->rowCount = count;
  run(*jpeg_, readScanlineStep, stream_);
  return jpeg_->rowCount;
}

void ImageReader::readJPGSurface(int width, void* dst, int dstPitch, int height, const gr::SurfaceFormat& dstFormat,
                                 const void* dstPalette) {
  if (!jpeg_)
    throwJpegFailed();
  try {
    readSurface(width, dst, dstPitch, height, dstFormat, dstPalette);
    run(*jpeg_, finishStep, stream_);
  } catch (const lang::Exception&) {
    // A file that is no JPEG at all (empty, or without the start-of-image
    // marker, such as a text file named .jpg) is said to be one; any other
    // failure keeps its cause in the log.
    lang::String note;
    if (jpeg_ && (jpeg_->error.msg_code == JERR_INPUT_EMPTY || jpeg_->error.msg_code == JERR_NO_SOI))
      note = "not a JPEG file, " + io::fileStart(jpeg_->start, jpeg_->startCount);
    releaseJpeg();
    throwJpegFailed(note);
  } catch (...) {
    releaseJpeg();
    throw;
  }
  releaseJpeg();
}

} // namespace img
