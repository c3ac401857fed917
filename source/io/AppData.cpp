/*
 * Holds one process-wide folder path that the application data streams read as they are
 * constructed.
 */
#include "io/AppData.h"

namespace io {

namespace {

lang::String& path() {
  static lang::String s_path;
  return s_path;
}

} // namespace

void setAppDataPath(const lang::String& p) { path() = p; }

const lang::String& appDataPath() { return path(); }

} // namespace io
