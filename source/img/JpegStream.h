#ifndef IMG_JPEGSTREAM_H
#define IMG_JPEGSTREAM_H

// libjpeg glue of img::ImageReader: a source manager over an io::InputStream
// and an error manager that jumps back instead of ending the process.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>

#include <jpeglib.h>

namespace io {
class InputStream;
}

namespace img {

// A decompressor with its error manager. libjpeg's errors longjmp back to
// runJpeg; nothing between runJpeg and the library may own C++ objects with
// destructors, so stream exceptions inside the callbacks are parked in
// pending and rethrown by the caller.
struct JpegState {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  std::jmp_buf jump;
  std::exception_ptr pending;
  char message[JMSG_LENGTH_MAX];
  bool created = false;
  // The file's first bytes (up to 8), as the first fill of the source read them.
  unsigned char start[8] = {};
  int startCount = 0;
  // readScanlineStep's target: up to rowCount rows from row, pitch bytes
  // apart; it leaves in rowCount how many it read.
  unsigned char* row = nullptr;
  std::ptrdiff_t pitch = 0;
  int rowCount = 0;
};

// Runs step under the state's jump buffer; false when libjpeg failed.
bool runJpeg(JpegState& state, void (*step)(JpegState&));

// Steps for runJpeg.
void createStep(JpegState& state);      // error manager, decompressor
void readHeaderStep(JpegState& state);  // jpeg_read_header (an image required)
void startStep(JpegState& state);       // jpeg_start_decompress
void readScanlineStep(JpegState& state); // rows into state.row, at least one
void finishStep(JpegState& state);      // jpeg_finish_decompress

// Installs the stream source: a manager and a 65536-byte buffer from the
// decompressor's permanent pool.
void setJpegStreamSource(j_decompress_ptr cinfo, io::InputStream* in);
void initJpegSource(j_decompress_ptr cinfo);
// Reads up to 65536 bytes; at the end, an empty-input error when nothing was
// read yet, else a premature-end warning and an end-of-image code.
boolean fillJpegInputBuffer(j_decompress_ptr cinfo);
void skipJpegInputData(j_decompress_ptr cinfo, long count);
void terminateJpegSource(j_decompress_ptr cinfo);

} // namespace img

#endif
