#ifndef PLATFORM_RUNNINGTHREADS_H
#define PLATFORM_RUNNINGTHREADS_H

#include <string>
#include <vector>

namespace platform {

// The system's ids of the process's threads other than the calling one that
// still run, in no particular order. A thread that has begun to end (one
// that was waited for, whose task the kernel may list a moment longer) is
// left out: it runs none of the program's code again and takes no signal.
// Empty when the system cannot list them.
std::vector<long> otherRunningThreadIds();

// The names of those threads, as the system keeps them (a thread that was
// given no name has the program's).
std::vector<std::string> otherRunningThreads();

// Whether the system lists the process's threads at all (it does not
// without /proc): where it does not, the lists above are empty whatever
// runs, and a check of them checks nothing.
bool runningThreadsListed();

} // namespace platform

#endif
