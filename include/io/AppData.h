#ifndef IO_APPDATA_H
#define IO_APPDATA_H

#include "lang/String.h"

namespace io {

// The per-user folder that io::AppDataInputStream and io::AppDataOutputStream
// resolve their names in. Empty (the start value): names are used as given,
// relative to the working directory. Main thread only.
void setAppDataPath(const lang::String& path);
const lang::String& appDataPath();

} // namespace io

#endif
