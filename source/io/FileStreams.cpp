/*
 * Does the stdio work of the file streams on a FILE that the caller keeps and closes. Failures are
 * thrown with the file's name, except in seekFrom, whose false the streams return from
 * setPosition.
 */
#include "FileStreams.h"

#include "io/IOException.h"
#include "platform/File.h"

#include <climits>

namespace io {

void throwOpenFailure(const lang::String& name) {
  if (name.length() <= 128)
    throwIOException(lang::Format("Failed to open {0}", name));
  // A name of 200 bytes is shown from byte 76 on, which with the "... " makes 128 characters.
  throwIOException(lang::Format("Failed to open {0}",
                                lang::String("... ") + name.substring(name.length() - 124)));
}

void throwSeekFailure(const lang::String& name) {
  throwIOException(lang::Format("Failed to seek {0}", name));
}

int readFile(FILE* file, void* buffer, int size, const lang::String& name) {
  if (size <= 0)
    return 0;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  // A short count alone means the end of the file and is returned; ferror tells a failed read from
  // it.
  if (got < static_cast<size_t>(size) && std::ferror(file))
    throwIOException(lang::Format("Failed to read {1} bytes from {0}", name, size));
  return static_cast<int>(got);
}

void writeFile(FILE* file, const void* data, int size, const lang::String& name) {
  if (size <= 0)
    return;
  size_t put = std::fwrite(data, 1, static_cast<size_t>(size), file);
  if (put < static_cast<size_t>(size) && std::ferror(file))
    throwIOException(lang::Format("Failed to write {1} bytes to {0}", name, size));
}

std::int64_t fileAvailable(FILE* file, const lang::String& name) {
  // The size is found by seeking to the end, so the position is saved first and restored
  // afterwards, or the next read would start at the end. At 30 in a file of 100 bytes the result
  // is 70.
  std::int64_t at = platform::tellFile(file);
  if (at < 0 || !platform::seekFile(file, 0, SEEK_END))
    throwSeekFailure(name);
  std::int64_t end = platform::tellFile(file);
  if (end < 0 || !platform::seekFile(file, at, SEEK_SET) || std::ferror(file))
    throwSeekFailure(name);
  return end > at ? end - at : 0;
}

bool seekFrom(FILE* file, std::int64_t offset, int whence) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return whence >= 0 && whence <= 2 && platform::seekFile(file, offset, kWhence[whence]);
}

int clampToInt(std::int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

} // namespace io
