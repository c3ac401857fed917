#ifndef TESTS_IMG_IMAGEBYTES_H
#define TESTS_IMG_IMAGEBYTES_H

// Bytes of image files: a whole file read in, and a little-endian builder
// for made-up ones. Free of the test framework, for the benchmarks too.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace readers {

using Bytes = std::vector<unsigned char>;

// The bytes of the file at path; empty when it cannot be read.
inline Bytes readFile(const std::string& path) {
  Bytes bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// Little-endian builder.
struct Writer {
  Bytes bytes;
  Writer& u8(unsigned v) {
    bytes.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Writer& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  Writer& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Writer& fill(size_t n, unsigned v) {
    bytes.insert(bytes.end(), n, static_cast<unsigned char>(v));
    return *this;
  }
  Writer& append(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
};

} // namespace readers

#endif
