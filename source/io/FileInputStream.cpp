/*
 * Reads a file that stands alone or is packed as a range inside a larger data file. The
 * constructor looks the name up in the global bundle and, if it is listed, opens the data file and
 * seeks to the entry's offset. Later calls tell the cases apart by remaining_: -1 for a plain
 * file, otherwise the bytes left of the entry.
 */
#include "io/FileInputStream.h"

#include "FileStreams.h"
#include "io/FileBundle.h"
#include "io/IOException.h"
#include "platform/File.h"

namespace io {

FileInputStream::FileInputStream(const lang::String& name)
    : file_(nullptr), name_(name), offset_(0), size_(0), remaining_(-1) {
  lang::String path = name;
  FileBundle* bundle = FileBundle::globalBundle();
  if (bundle && bundle->containsKey(name)) {
    path = FileBundle::getDataFile(name);
    offset_ = FileBundle::getOffset(name);
    size_ = remaining_ = FileBundle::getSize(name);
  }
  file_ = platform::openFile(path.c_str(), "rb");
  if (!file_)
    throwOpenFailure(name);
  if (offset_ >= 1 && !platform::seekFile(file_, offset_, SEEK_SET)) {
    // The destructor doesn't run when the constructor throws, so the file has to be closed here.
    std::fclose(file_);
    throwSeekFailure(name_);
  }
}

FileInputStream::~FileInputStream() {
  if (file_)
    std::fclose(file_);
}

int FileInputStream::read(void* buffer, int size) {
  // The data file goes on behind the entry, so the request is cut at the entry's end: with 10
  // left, 64 becomes 10.
  if (remaining_ >= 0 && remaining_ < size)
    size = remaining_;
  int got = readFile(file_, buffer, size, name_);
  if (remaining_ > 0)
    remaining_ -= got;
  return got;
}

int FileInputStream::skip(int count) {
  int left = available();
  if (count > left)
    count = left;
  if (count <= 0)
    return 0;
  if (!platform::seekFile(file_, count, SEEK_CUR))
    throwIOException(lang::Format("Failed to skip {1} bytes from {0}", name_, count));
  if (remaining_ > 0)
    remaining_ -= count;
  return count;
}

bool FileInputStream::setPosition(int offset, int whence) {
  if (whence < 0 || whence > 2)
    return false;
  if (remaining_ < 0)
    return seekFrom(file_, offset, whence);
  // Packed: the target inside [0, size], so the neighbours stay out of reach.
  std::int64_t base = whence == 0 ? 0 : whence == 1 ? std::int64_t(size_) - remaining_ : size_;
  // For an entry of 200 bytes at offset 1000 with 50 remaining, whence 1 starts from 150; an
  // offset of 100 gives 250, clamped to 200. The file then moves to 1200 and remaining_ becomes 0.
  std::int64_t at = base + offset;
  at = at < 0 ? 0 : at > size_ ? size_ : at;
  if (!platform::seekFile(file_, std::int64_t(offset_) + at, SEEK_SET))
    return false;
  remaining_ = static_cast<int>(size_ - at);
  return true;
}

int FileInputStream::available() {
  if (remaining_ >= 0)
    return remaining_;
  return clampToInt(fileAvailable(file_, name_));
}

lang::String FileInputStream::toString() const { return name_; }

} // namespace io
