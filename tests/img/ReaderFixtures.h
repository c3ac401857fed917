#ifndef TESTS_IMG_READERFIXTURES_H
#define TESTS_IMG_READERFIXTURES_H

// Helpers of the image reader tests: running the image tools and decoding a
// file through img::ImageReader (file bytes and their builder: ImageBytes.h).
#include "ImageBytes.h"

#include "gr/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileInputStream.h"
#include "support/Shell.h"
#include "support/SourceTree.h"
#include "io/FileType.h"
#include "io/IOException.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace readers {

// Runs a shell command (stdin closed); its standard output, and whether it
// exited with 0.
inline bool runCommand(const std::string& command, std::string* output = nullptr) {
  int status = 0;
  std::string out = support::shellOutput(command + " 2>/dev/null", &status, false);
  if (output)
    *output = out;
  return status == 0;
}

// True when every named program is on the PATH.
inline bool haveTools(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (!runCommand("command -v " + name + " >/dev/null"))
      return false;
  return true;
}

// The test sources' folder (for tests/img/ntx_encode.py).
inline std::string imgTestsDir() { return support::testsDir("img"); }

// Pixels delivered by a reader.
struct Decoded {
  int width = 0;
  int height = 0;
  gr::SurfaceFormat format; // the reader's own format
  Bytes pixels;             // in the requested format, rows getPitch apart
};

// Delivers level 0 the way the loaders do: readSurface for BMP, TGA and NTX,
// readJPGSurface for JPEG, readLevel for the rest. A format of UNKNOWN asks
// for the reader's own.
inline Decoded decode(img::ImageReader& reader, gr::SurfaceFormat format) {
  Decoded d;
  d.width = reader.getWidth();
  d.height = reader.getHeight();
  d.format = reader.getSurfaceFormat();
  if (format == gr::SurfaceFormat::UNKNOWN)
    format = d.format;
  const int pitch = static_cast<int>(format.getPitch(d.width));
  d.pixels.assign(static_cast<size_t>(gr::SurfaceFormat::getMemorySize(format, d.width, d.height)), 0);
  switch (reader.getFileType()) {
  case io::FILETYPE_BMP:
  case io::FILETYPE_TGA:
  case io::FILETYPE_NTX:
    reader.readSurface(d.width, d.pixels.data(), pitch, d.height, format, nullptr);
    break;
  case io::FILETYPE_JPG:
    reader.readJPGSurface(d.width, d.pixels.data(), pitch, d.height, format, nullptr);
    break;
  default:
    reader.readLevel(pitch, d.width, d.height, format, nullptr, d.pixels.data());
  }
  return d;
}

inline Decoded decodeFile(const std::string& path, gr::SurfaceFormat format) {
  io::FileInputStream in(path.c_str());
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::getFileType(path.c_str()));
  return decode(*reader, format);
}

inline Decoded decodeBytes(const Bytes& file, int kind, gr::SurfaceFormat format) {
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, kind);
  return decode(*reader, format);
}

// The message of what reading (header and level 0) throws, "" when nothing is thrown.
inline std::string failureOf(const Bytes& file, int kind) {
  try {
    decodeBytes(file, kind, gr::SurfaceFormat::A8B8G8R8);
  } catch (const lang::Throwable& e) {
    return e.getMessageText().c_str();
  }
  return "";
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  if (!bytes.empty())
    std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// ImageMagick's decode of a file as 8-bit R, G, B, A bytes; with depth16 the
// high bytes of its 16-bit samples (what a reader that strips to 8 bits gives).
inline Bytes magickRgba(const std::string& path, bool depth16 = false) {
  std::string out;
  // -auto-orient: rows in the order the file's origin flag gives (Targa).
  const std::string depth = depth16 ? "-depth 16 -endian MSB" : "-depth 8";
  EXPECT_TRUE(runCommand("convert '" + path + "' -auto-orient " + depth + " rgba:-", &out)) << path;
  Bytes rgba;
  const size_t step = depth16 ? 2 : 1;
  for (size_t i = 0; i < out.size(); i += step)
    rgba.push_back(static_cast<unsigned char>(out[i]));
  return rgba;
}

// djpeg's decode of a JPEG file as R, G, B, A bytes (A 255).
inline Bytes djpegRgba(const std::string& path) {
  std::string out;
  EXPECT_TRUE(runCommand("djpeg -pnm '" + path + "'", &out)) << path;
  // "P6\n<w> <h>\n255\n" then the samples.
  size_t at = 0;
  for (int fields = 0; fields < 4 && at < out.size(); ++at)
    if (out[at] == '\n' || out[at] == ' ')
      ++fields;
  Bytes rgba;
  for (size_t i = at; i + 2 < out.size(); i += 3) {
    rgba.push_back(static_cast<unsigned char>(out[i]));
    rgba.push_back(static_cast<unsigned char>(out[i + 1]));
    rgba.push_back(static_cast<unsigned char>(out[i + 2]));
    rgba.push_back(255);
  }
  return rgba;
}

// R, G, B, A pixels packed as format stores them (the formats the readers
// deliver as their own). Empty for formats it does not know.
inline Bytes pack(gr::SurfaceFormat format, const Bytes& rgba) {
  Bytes out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
    switch (format.type()) {
    case gr::SurfaceFormat::R8G8B8:
      out.insert(out.end(), {(unsigned char)b, (unsigned char)g, (unsigned char)r});
      break;
    case gr::SurfaceFormat::B8G8R8:
      out.insert(out.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b});
      break;
    case gr::SurfaceFormat::A8R8G8B8:
    case gr::SurfaceFormat::X8R8G8B8:
      out.insert(out.end(), {(unsigned char)b, (unsigned char)g, (unsigned char)r, (unsigned char)a});
      break;
    case gr::SurfaceFormat::A8B8G8R8:
      out.insert(out.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a});
      break;
    case gr::SurfaceFormat::L8:
      out.push_back((unsigned char)r);
      break;
    case gr::SurfaceFormat::A8L8:
      out.insert(out.end(), {(unsigned char)r, (unsigned char)a});
      break;
    case gr::SurfaceFormat::R5G5B5: {
      // 8-bit values of 5-bit channels back to the 5 bits.
      auto c5 = [](unsigned v) { return (v * 31 + 127) / 255; };
      const unsigned w = c5(r) << 10 | c5(g) << 5 | c5(b);
      out.insert(out.end(), {(unsigned char)(w & 0xFF), (unsigned char)(w >> 8)});
      break;
    }
    default:
      return {};
    }
  }
  return out;
}

// Rows of pitch bytes, each holding width pixels of format, without the padding.
inline Bytes unpad(const Bytes& pixels, gr::SurfaceFormat format, int width, int height) {
  const size_t pitch = static_cast<size_t>(format.getPitch(width));
  const size_t row = static_cast<size_t>((std::uint64_t(width) * format.getBitsPerPixel() + 7) / 8);
  Bytes out;
  for (int y = 0; y < height; ++y)
    out.insert(out.end(), pixels.begin() + y * pitch, pixels.begin() + y * pitch + row);
  return out;
}

} // namespace readers

#endif
