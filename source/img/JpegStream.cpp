/*
 * Feeds libjpeg from an io::InputStream and turns its fatal errors into a false result of runJpeg.
 * The step functions are passed to runJpeg one at a time: create, read header, start, rows as
 * often as needed, finish. The stream source is installed between create and read header, because
 * it allocates from the decompressor's pools. JpegState ties the parts together: callbacks find it
 * through client_data and leave there the message, a parked stream exception and the first bytes
 * of the file.
 */
#include "JpegStream.h"

#include "io/InputStream.h"
#include "lang/Debug.h"

#include <jerror.h>

namespace img {

namespace {

// libjpeg takes its fast Huffman path only while a few kilobytes of input
// wait in the buffer (512 bytes for each block of an MCU), so the buffer holds many MCUs.
const int BUFFER_SIZE = 65536;
const int MAX_ROWS_PER_STEP = 16; // a row group of the largest sampling factor
const long MEMORY_LIMIT = 1L << 30; // refuses images whose buffers would not fit

// manager must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
// pointer back to StreamSource.
struct StreamSource {
  jpeg_source_mgr manager;
  io::InputStream* stream;
  JOCTET* buffer;
  bool started; // some bytes were read
};

JpegState* stateOf(j_common_ptr cinfo) { return static_cast<JpegState*>(cinfo->client_data); }

// Replaces libjpeg's default handler, which would end the process. The jump target is valid only
// while runJpeg is on the stack.
[[noreturn]] void exitJpeg(j_common_ptr cinfo) {
  JpegState* state = stateOf(cinfo);
  (*cinfo->err->format_message)(cinfo, state->message);
  std::longjmp(state->jump, 1);
}

void outputJpegMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  debugPrint("libjpeg: %s\n", text);
}

} // namespace

// Returns false when a step jumped out. The jump skips the frames in between without unwinding
// them, so steps and callbacks must hold no object with a destructor when an error is raised.
bool runJpeg(JpegState& state, void (*step)(JpegState&)) {
  if (setjmp(state.jump))
    return false;
  step(state);
  return true;
}

void createStep(JpegState& state) {
  // The error handler and client_data are set before the decompressor is created, since creation
  // can itself fail; it clears the rest of the struct but keeps these two.
  state.cinfo.err = jpeg_std_error(&state.error);
  state.error.error_exit = exitJpeg;
  state.error.output_message = outputJpegMessage;
  state.cinfo.client_data = &state;
  state.created = true; // destroying a half-made decompressor is safe
  jpeg_create_decompress(&state.cinfo);
  // Possible only now, as creation sets up the memory manager.
  state.cinfo.mem->max_memory_to_use = MEMORY_LIMIT;
}

void readHeaderStep(JpegState& state) { jpeg_read_header(&state.cinfo, TRUE); }

void startStep(JpegState& state) { jpeg_start_decompress(&state.cinfo); }

// rowCount is the number of rows wanted on entry and the number delivered on return. It may be
// smaller: of 40 wanted rows at most 16 come from one call, so the caller has to repeat.
void readScanlineStep(JpegState& state) {
  // Several rows a call let the decoder write whole row groups in place.
  JSAMPROW rows[MAX_ROWS_PER_STEP];
  const int count = state.rowCount < MAX_ROWS_PER_STEP ? state.rowCount : MAX_ROWS_PER_STEP;
  for (int i = 0; i < count; ++i)
    rows[i] = state.row + i * state.pitch;
  state.rowCount = static_cast<int>(
      jpeg_read_scanlines(&state.cinfo, rows, static_cast<JDIMENSION>(count > 0 ? count : 0)));
  // No progress counts as an error, so a caller that loops until it has its rows cannot loop
  // forever.
  if (state.rowCount < 1)
    ERREXIT(&state.cinfo, JERR_FILE_READ);
}

void finishStep(JpegState& state) { jpeg_finish_decompress(&state.cinfo); }

void setJpegStreamSource(j_decompress_ptr cinfo, io::InputStream* in) {
  j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
  // Source and buffer come from the permanent pool, so they last until the decompressor is
  // destroyed and are freed with it.
  StreamSource* source = static_cast<StreamSource*>(
      (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(StreamSource)));
  source->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, BUFFER_SIZE));
  source->stream = in;
  source->started = false;
  source->manager.init_source = initJpegSource;
  source->manager.fill_input_buffer = fillJpegInputBuffer;
  source->manager.skip_input_data = skipJpegInputData;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = terminateJpegSource;
  // An empty buffer makes libjpeg call the fill function before it looks at any byte.
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  cinfo->src = &source->manager;
}

void initJpegSource(j_decompress_ptr cinfo) { reinterpret_cast<StreamSource*>(cinfo->src)->started = false; }

boolean fillJpegInputBuffer(j_decompress_ptr cinfo) {
  StreamSource* source = reinterpret_cast<StreamSource*>(cinfo->src);
  JpegState* state = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
  int n = 0;
  try {
    n = source->stream->read(source->buffer, BUFFER_SIZE);
  } catch (...) {
    state->pending = std::current_exception();
  }
  // Outside the handler: the jump must not leave a caught exception behind.
  if (state->pending)
    ERREXIT(cinfo, JERR_FILE_READ);
  // Keeps up to 8 bytes from the first read, which the reader quotes when the file turns out to be
  // no JPEG.
  if (!source->started)
    for (state->startCount = 0; state->startCount < n && state->startCount < 8; ++state->startCount)
      state->start[state->startCount] = source->buffer[state->startCount];
  // An empty file is a fatal error. A file that ends early instead gets an invented end-of-image
  // marker, so the decoder warns and finishes with what it has.
  if (n <= 0) {
    if (!source->started)
      ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    n = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = static_cast<size_t>(n);
  source->started = true;
  return TRUE;
}

// Skips across refills: with 100 bytes buffered and 250 to skip, 150 remain after the first refill
// and are taken from the new buffer. Past the end of the stream each refill still supplies 2
// marker bytes, so the loop ends.
void skipJpegInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0)
    return;
  jpeg_source_mgr* source = cinfo->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    fillJpegInputBuffer(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

// Nothing to release: the buffer belongs to libjpeg's pool and the stream to the caller.
void terminateJpegSource(j_decompress_ptr) {}

} // namespace img
