#ifndef PLATFORM_STANDARDERROR_H
#define PLATFORM_STANDARDERROR_H

#include <cstddef>

namespace platform {

// Writes length bytes to standard error with one write(2) call (repeated only
// when the call is interrupted or takes part of the text).
void writeStandardError(const char* text, size_t length);

} // namespace platform

#endif
