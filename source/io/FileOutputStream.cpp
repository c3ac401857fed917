/*
 * Creates or empties the named file and writes to it through stdio until destruction closes it.
 * The name is used as given, not joined to the application data folder, and a failed open goes
 * through throwFileNotFoundException.
 */
#include "io/FileOutputStream.h"

#include "FileStreams.h"
#include "io/FileNotFoundException.h"
#include "platform/File.h"

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name)
    : file_(platform::openFile(name.c_str(), "wb")), name_(name) {
  if (!file_)
    throwFileNotFoundException(lang::Format("Failed to open {0} for writing", name_));
}

FileOutputStream::~FileOutputStream() {
  if (file_)
    std::fclose(file_);
}

void FileOutputStream::write(const void* data, int size) { writeFile(file_, data, size, name_); }

lang::String FileOutputStream::toString() const { return name_; }

} // namespace io
