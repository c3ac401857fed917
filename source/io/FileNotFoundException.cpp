/*
 * Throws the exception passed in; it does not return.
 */
#include "io/FileNotFoundException.h"

namespace io {

void throwFileNotFoundException(FileNotFoundException e) { throw e; }

} // namespace io
