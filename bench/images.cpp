// Loading a 2048 x 2048 PNG and JPEG through img::ImageReader, side by side
// with the bare libpng and libjpeg decode of the same bytes. The files are
// made once by ImageMagick and cjpeg from a generated picture.
#include <benchmark/benchmark.h>

#include "../tests/img/ImageBytes.h"
#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileType.h"
#include "lang/Ptr.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

const int SIZE = 2048;

// Smooth gradients with some noise: compresses like a photograph or a sprite sheet.
struct Files {
  // Both stay empty if a step of the constructor fails; the benchmarks then report an error
  // instead of timing.
  std::vector<unsigned char> png, jpeg;

  Files() {
    char folder[] = "/tmp/trebuchet-bench-XXXXXX";
    if (!mkdtemp(folder))
      return;
    const std::string dir = folder;
    // Header of a binary PPM: width, height and the largest sample value, followed by three bytes
    // for each pixel.
    std::string ppm = "P6\n" + std::to_string(SIZE) + " " + std::to_string(SIZE) + "\n255\n";
    unsigned seed = 1;
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        // Unsigned arithmetic wraps, and the start value is fixed, so each run makes the same
        // picture. The noise is 0 to 15, from the upper half of seed because the low bits of such
        // a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        const int noise = (seed >> 16) % 16;
        // The gradient can pass 255 and wrap: x = 2047 with noise 15 gives 270, stored as 14. The
        // third sample reaches at most 4094 / 16 = 255.
        ppm += static_cast<char>((x / 8 + noise) & 0xFF);
        ppm += static_cast<char>((y / 8 + noise) & 0xFF);
        ppm += static_cast<char>(((x + y) / 16) & 0xFF);
      }
    FILE* f = std::fopen((dir + "/source.ppm").c_str(), "wb");
    if (!f)
      return;
    std::fwrite(ppm.data(), 1, ppm.size(), f);
    std::fclose(f);
    const std::string cd = "cd " + dir + " && ";
    if (std::system((cd + "convert source.ppm image.png && cjpeg -quality 85 source.ppm > image.jpg").c_str()) == 0) {
      // The two commands are joined by &&, so either both pictures are read or neither. They must
      // be in memory before the folder is removed below.
      png = readers::readFile(dir + "/image.png");
      jpeg = readers::readFile(dir + "/image.jpg");
    }
    if (std::system(("rm -rf " + dir).c_str()) != 0)
      std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
};

const Files& files() {
  // Built on the first call, which comes before any timed loop, and then shared, so the reader and
  // the bare library decode the same bytes.
  static Files f;
  return f;
}

void readerDecode(benchmark::State& state, const std::vector<unsigned char>& file, int kind) {
  if (file.empty()) {
    state.SkipWithError("ImageMagick or cjpeg failed");
    return;
  }
  std::vector<unsigned char> out;
  for (auto _ : state) {
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    // A new reader for each iteration, so opening the image is timed too. It is declared after in
    // and therefore destroyed before the stream it was given.
    lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, kind);
    const gr::SurfaceFormat format = reader->getSurfaceFormat();
    const int w = reader->getWidth(), h = reader->getHeight();
    const int pitch = static_cast<int>(format.getPitch(w));
    out.resize(static_cast<size_t>(gr::SurfaceFormat::getMemorySize(format, w, h)));
    // As the loaders do: a stored level in the texture's form is used as it is.
    if (kind == io::FILETYPE_JPG)
      reader->readJPGSurface(w, out.data(), pitch, h, format, nullptr);
    else if (const void* stored = reader->takeLevel(pitch, w, h, format))
      benchmark::DoNotOptimize(stored);
    else
      reader->readLevel(pitch, w, h, format, nullptr, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}

void BM_PngReader(benchmark::State& state) { readerDecode(state, files().png, io::FILETYPE_PNG); }
void BM_JpegReader(benchmark::State& state) { readerDecode(state, files().jpeg, io::FILETYPE_JPG); }

struct Memory {
  const unsigned char* data;
  size_t size, at;
};

// libpng's read callback has to deliver exactly n bytes or fail. png_error does not return: it
// jumps back to the setjmp in barePng.
void readMemory(png_structp png, png_bytep out, png_size_t n) {
  Memory* m = static_cast<Memory*>(png_get_io_ptr(png));
  if (m->at + n > m->size)
    png_error(png, "end of data");
  std::memcpy(out, m->data + m->at, n);
  m->at += n;
}

// out and rows belong to the caller, so they keep their capacity between iterations and no
// vector's destructor is skipped when an error jumps out of libpng.
bool barePng(const std::vector<unsigned char>& file, std::vector<unsigned char>& out, std::vector<png_bytep>& rows) {
  Memory m{file.data(), file.size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error returns here a second time with a nonzero value. png and info were set before
  // setjmp and not changed since, so they can still be used to free the structs.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &m, readMemory);
  png_read_info(png, info);
  const size_t pitch = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  out.resize(pitch * height);
  rows.resize(height);
  // The row pointers are taken after the resize, which may move the buffer. With 6144 bytes a row,
  // row 2 starts at byte 12288.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = out.data() + y * pitch;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void BM_PngBare(benchmark::State& state) {
  const std::vector<unsigned char>& file = files().png;
  std::vector<unsigned char> out;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    // Needs no test for an empty file: the first read in readMemory then fails and barePng returns
    // false.
    if (!barePng(file, out, rows)) {
      state.SkipWithError("libpng failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}

void BM_JpegBare(benchmark::State& state) {
  const std::vector<unsigned char>& file = files().jpeg;
  // Tested beforehand because the handler set by jpeg_std_error ends the whole process on a fatal
  // error.
  if (file.empty()) {
    state.SkipWithError("cjpeg failed");
    return;
  }
  std::vector<unsigned char> out;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output sizes are final only after jpeg_start_decompress.
    const size_t pitch = size_t(cinfo.output_width) * cinfo.output_components;
    out.resize(pitch * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so the loop ends after the last row, as
    // jpeg_finish_decompress requires.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = out.data() + cinfo.output_scanline * pitch;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}

BENCHMARK(BM_PngReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare)->Unit(benchmark::kMillisecond);

} // namespace
