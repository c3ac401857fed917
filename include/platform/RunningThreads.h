#ifndef PLATFORM_RUNNINGTHREADS_H
#define PLATFORM_RUNNINGTHREADS_H

#include <string>
#include <vector>

namespace platform {

// The names of the process's threads other than the calling one, as the
// system keeps them (a thread that was given no name has the program's),
// in no particular order. Empty when the system cannot list them.
std::vector<std::string> otherRunningThreads();

} // namespace platform

#endif
