#ifndef IO_CONFINEDNAME_H
#define IO_CONFINEDNAME_H

#include "lang/String.h"

namespace io {

// Whether a file name given by a script stays inside the folder that it is
// resolved in: not absolute (no leading '/' or '\', no drive such as "C:")
// and no ".." component, components being split at '/' and '\'; no 0 byte.
bool isConfinedName(const lang::String& name);

// Throws lang::Exception "{0}: the name {1} leaves its folder (absolute or
// with ..)" with {0} = function unless isConfinedName(name).
void checkConfinedName(const char* function, const lang::String& name);

} // namespace io

#endif
