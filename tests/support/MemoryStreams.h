#ifndef TESTS_SUPPORT_MEMORYSTREAMS_H
#define TESTS_SUPPORT_MEMORYSTREAMS_H

// Streams over strings: input for readers and Lua chunks, output collecting
// what is written. Free of the test framework, for the fuzz targets too.
#include <algorithm>
#include <cstring>
#include <string>

#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lang/Format.h"

namespace support {

// A named stream over a byte string; with failAfter >= 0 a read past that
// many bytes throws io::IOException.
class MemoryInputStream : public io::InputStream {
public:
  MemoryInputStream(const std::string& name, const std::string& text, int failAfter = -1)
      : name_(name), text_(text), at_(0), failAfter_(failAfter) {}

  int read(void* buffer, int size) override {
    if (failAfter_ >= 0 && at_ + size > failAfter_)
      throw io::IOException(lang::Format("Failed to read {0}", name_.c_str()));
    int n = std::min(size, available());
    std::memcpy(buffer, text_.data() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  int skip(int count) override {
    int n = std::max(0, std::min(count, available()));
    at_ += n;
    return n;
  }
  bool setPosition(int, int) override { return false; }
  int available() override { return static_cast<int>(text_.size()) - at_; }
  lang::String toString() const override { return name_.c_str(); }

private:
  std::string name_;
  std::string text_;
  int at_;
  int failAfter_;
};

// Collects what is written; counts the write calls.
class MemoryOutputStream : public io::OutputStream {
public:
  void write(const void* data, int size) override {
    text.append(static_cast<const char*>(data), static_cast<size_t>(size));
    ++writes;
  }
  lang::String toString() const override { return "memory"; }

  std::string text;
  int writes = 0;
};

} // namespace support

#endif
