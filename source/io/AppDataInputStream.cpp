/*
 * Reads a file from the application data folder through stdio. The constructor joins folder and
 * name and throws when the file can't be opened, so the later calls work on an open file_.
 * Reading, seeking and measuring go through helpers shared with the other file streams.
 */
#include "io/AppDataInputStream.h"

#include "FileStreams.h"
#include "io/AppData.h"
#include "io/PathName.h"
#include "platform/File.h"

namespace io {

AppDataInputStream::AppDataInputStream(const lang::String& name)
    : file_(nullptr), name_(PathName(appDataPath(), name).path()) {
  file_ = platform::openRegularFile(name_.c_str());
  if (!file_)
    throwOpenFailure(name_);
}

AppDataInputStream::~AppDataInputStream() {
  if (file_)
    std::fclose(file_);
}

int AppDataInputStream::read(void* buffer, int size) {
  return readFile(file_, buffer, size, name_);
}

// Skips by reading, so the result counts bytes that were there: asked for 300 with 270 left, the
// reads give 256, 14 and 0, and 270 is returned.
int AppDataInputStream::skip(int count) {
  char scratch[256];
  int skipped = 0;
  while (skipped < count) {
    int left = count - skipped;
    int got = read(scratch, left < int(sizeof scratch) ? left : int(sizeof scratch));
    if (got == 0)
      break;
    skipped += got;
  }
  return skipped;
}

bool AppDataInputStream::setPosition(int offset, int whence) {
  return seekFrom(file_, offset, whence);
}

int AppDataInputStream::available() {
  if (!file_)
    return 0;
  return clampToInt(fileAvailable(file_, name_));
}

lang::String AppDataInputStream::toString() const { return name_; }

} // namespace io
