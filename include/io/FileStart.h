#ifndef IO_FILESTART_H
#define IO_FILESTART_H

#include "lang/String.h"

namespace io {

// What a file of another kind begins with, for a reader's refusal: "it is
// empty", or "it begins with" and its first bytes (at most 8) in quotes,
// those that are not printable ASCII written as \xNN.
lang::String fileStart(const void* bytes, int count);

} // namespace io

#endif
