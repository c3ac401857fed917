#ifndef PLATFORM_UTF8TEXT_H
#define PLATFORM_UTF8TEXT_H

#include <cstddef>
#include <string>

namespace platform {

// The text with every byte that is not part of a well-formed UTF-8 sequence
// written as \xNN, so that a terminal, a log file or a window title only
// ever receives UTF-8.
std::string escapeNonUtf8(const char* text, size_t length);

} // namespace platform

#endif
