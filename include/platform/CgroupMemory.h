#ifndef PLATFORM_CGROUPMEMORY_H
#define PLATFORM_CGROUPMEMORY_H

#include <cstddef>

namespace platform {

// The lowest memory limit in bytes of the control groups that cgroupFile
// (in the form of /proc/self/cgroup) places the process in, read from the
// hierarchies under root (in the form of /sys/fs/cgroup) for the group and
// every group above it: "memory.max" of the unified hierarchy (the "0::"
// line), "memory.limit_in_bytes" of the memory controller's under
// root/memory. A group that is not to be found there (a container that
// shows its own groups only) leaves the ones above it. 0 when no limit is
// set or none can be read.
std::size_t cgroupMemoryLimit(const char* cgroupFile, const char* root);

} // namespace platform

#endif
