/*
 * Collects new content in a replacement file and asks the platform layer to put it in the target's
 * place on commit. While file_ is set the replacement is still pending, and destroying the stream
 * then discards it. Callers must therefore call commit after their last write.
 */
#include "io/AtomicFileOutputStream.h"

#include "FileStreams.h"
#include "io/AppData.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "platform/FileReplace.h"

namespace io {

AtomicFileOutputStream::AtomicFileOutputStream(const lang::String& name, Folder folder)
    : file_(nullptr), name_(folder == USER_FOLDER ? PathName(appDataPath(), name).path() : name),
      written_(0) {
  file_ = platform::openReplacement(name_.c_str(), &temporary_, &target_);
  if (file_)
    return;
  lang::Format message("Failed to open {0} for writing", name_);
  // The folder decides how a failed open is reported: USER_FOLDER through throwIOException,
  // otherwise through throwFileNotFoundException.
  if (folder == USER_FOLDER)
    throwIOException(message);
  throwFileNotFoundException(message);
}

AtomicFileOutputStream::~AtomicFileOutputStream() {
  if (file_)
    platform::discardReplacement(file_, temporary_);
}

void AtomicFileOutputStream::write(const void* data, int size) {
  if (!file_) {
    if (size > 0)
      throwIOException(lang::Format("Failed to write {1} bytes to {0}", name_, size));
    return;
  }
  writeFile(file_, data, size, name_);
  if (size > 0)
    written_ += size;
}

void AtomicFileOutputStream::commit() {
  if (!file_)
    throwIOException(lang::Format("Failed to replace {0}", name_));
  // file_ is cleared before the outcome is known, because the handle now belongs to
  // commitReplacement and the destructor must not discard it. From here on a second commit or a
  // non-empty write throws.
  FILE* file = file_;
  file_ = nullptr;
  switch (platform::commitReplacement(file, temporary_, target_)) {
  case platform::REPLACED:
    return;
  case platform::REPLACE_RENAME_FAILED:
    throwIOException(lang::Format("Failed to replace {0}", name_));
  case platform::REPLACE_WRITE_FAILED:
    break;
  }
  throwIOException(
      lang::Format("Failed to write {1} bytes to {0}", name_, clampToInt(written_)));
}

lang::String AtomicFileOutputStream::toString() const { return name_; }

} // namespace io
