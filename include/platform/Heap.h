#ifndef PLATFORM_HEAP_H
#define PLATFORM_HEAP_H

#include <cstddef>

namespace platform {

// Keeps up to bytes of freed memory at the top of the process heap instead
// of handing it back to the system whenever more than a little lies free.
// A software OpenGL driver allocates and frees its per-frame bin memory every
// frame; returned memory costs a page fault per page when it is taken again.
// Not for memory released in large blocks (those are mapped apart).
void retainFreedHeap(std::size_t bytes);

// Where the memory limits of a process are read: the soft limit of its
// address space as getrlimit gives it (RLIM_INFINITY for none), and files
// in the forms of /proc/self/status, /proc/self/cgroup, /sys/fs/cgroup and
// /proc/meminfo.
struct MemorySources {
  unsigned long long addressSpaceLimit;
  const char* status;
  const char* cgroupFile;
  const char* cgroupRoot;
  const char* meminfo;
};

// The sources of this process.
MemorySources processMemorySources();

// The memory in bytes that a process can still take: the lowest of the
// address space left under its limit (the limit less "VmSize", all that it
// has mapped, a software GL driver's reserves included), the limit of its
// control groups (cgroupMemoryLimit: past it the kernel ends the process
// instead of refusing an allocation) and the machine's memory ("MemTotal").
// 0 when none of them can be told.
std::size_t memoryRoom(const MemorySources& sources);

// memoryRoom of this process now, or the bytes overrideMemoryRoom set.
std::size_t memoryRoom();

// For tests: memoryRoom() gives bytes from now on; 0 reads the process's
// own again.
void overrideMemoryRoom(std::size_t bytes);

// The most of room that the program's scripts may take: room less a margin
// of SCRIPT_MARGIN_BYTES and a quarter of it, at most half of it;
// unbounded (PTRDIFF_MAX) when room is 0 (not known). The fixed part covers
// what the rest of a game takes once its interpreter runs: with llvmpipe's
// 16 threads, the sample's address space grows by about 360 MB after
// start-up (a 64 MB heap of the C library for each driver thread), its
// resident memory by less than 100 MB. The quarter grows with the machine,
// for the images and sounds a larger game loads; the half keeps a small
// container usable.
std::size_t scriptMemory(std::size_t room);
const std::size_t SCRIPT_MARGIN_BYTES = std::size_t(512) << 20;

// scriptMemory(memoryRoom()): the bound of an interpreter that the program
// makes, as things are when it is made.
std::size_t scriptMemory();

} // namespace platform

#endif
