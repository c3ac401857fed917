#ifndef TESTS_IO_FILEFIXTURE_H
#define TESTS_IO_FILEFIXTURE_H

// Helpers of the file stream and bundle tests.

#include "io/InputStream.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace iotest {

inline std::string text(const lang::String& s) {
  return std::string(s.c_str(), size_t(s.length()));
}

// Everything left in the stream, read in small pieces so that reads end
// inside the data.
inline std::string readAll(io::InputStream& in) {
  std::string bytes;
  char buf[7];
  for (int n; (n = in.read(buf, sizeof buf)) > 0;)
    bytes.append(buf, size_t(n));
  return bytes;
}

using support::thrown;
using support::TempFolder;

} // namespace iotest

#endif
