/*
 * Throws the given exception and so never returns to its caller.
 */
#include "io/IOException.h"

namespace io {

void throwIOException(IOException e) { throw e; }

} // namespace io
