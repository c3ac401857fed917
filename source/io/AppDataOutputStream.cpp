/*
 * Writes a file in the application data folder through stdio. Mode "wb" empties an existing file
 * as soon as the stream is constructed, before the first write. The joined path is kept in name_
 * for messages and toString.
 */
#include "io/AppDataOutputStream.h"

#include "FileStreams.h"
#include "io/AppData.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "platform/File.h"

namespace io {

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
    : file_(nullptr), name_(PathName(appDataPath(), name).path()) {
  file_ = platform::openFile(name_.c_str(), "wb");
  if (!file_)
    throwIOException(lang::Format("Failed to open {0} for writing", name_));
}

AppDataOutputStream::~AppDataOutputStream() {
  if (file_)
    std::fclose(file_);
}

void AppDataOutputStream::write(const void* data, int size) { writeFile(file_, data, size, name_); }

lang::String AppDataOutputStream::toString() const { return name_; }

} // namespace io
