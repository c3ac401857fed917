#ifndef PLATFORM_STANDARDERROR_H
#define PLATFORM_STANDARDERROR_H

#include <cstddef>

namespace platform {

// Writes length bytes, escaped as escapeNonUtf8 does (Utf8Text.h), to the
// descriptor with one write(2) call (repeated only when the call is
// interrupted or takes part of the text).
void writeEscaped(int fd, const char* text, size_t length);

// writeEscaped to standard error.
void writeStandardError(const char* text, size_t length);

} // namespace platform

#endif
