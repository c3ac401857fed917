/*
 * Throws the exception it is handed, so control never returns.
 */
#include "io/DataCorruptedException.h"

namespace io {

void throwDataCorruptedException(DataCorruptedException e) { throw e; }

} // namespace io
