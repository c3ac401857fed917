#ifndef IO_FILESTREAMS_H
#define IO_FILESTREAMS_H

// What the file streams share: opening, reading, writing and measuring a
// buffered file, each failure thrown as the stream's io::IOException.

#include "lang/String.h"

#include <cstdint>
#include <cstdio>

namespace io {

// "Failed to open {0}", a name over 128 bytes shown as "... " and its last 124.
[[noreturn]] void throwOpenFailure(const lang::String& name);
[[noreturn]] void throwSeekFailure(const lang::String& name);

// Up to size bytes; short only at the end of the file.
int readFile(FILE* file, void* buffer, int size, const lang::String& name);
void writeFile(FILE* file, const void* data, int size, const lang::String& name);
// Bytes from the current position to the end (0 when past the end).
std::int64_t fileAvailable(FILE* file, const lang::String& name);

// whence 0 = from the start, 1 = from the current position, 2 = from the
// end; false for other values and failed seeks.
bool seekFrom(FILE* file, std::int64_t offset, int whence);

int clampToInt(std::int64_t value);

} // namespace io

#endif
