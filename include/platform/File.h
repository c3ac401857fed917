#ifndef PLATFORM_FILE_H
#define PLATFORM_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Opens a buffered file with a C stdio mode ("rb", "wb", ...). Every '\' of
// path becomes '/' first. Game data keeps names whose letter case differs
// from the files on disk, so when a file to read is not found by its exact
// name, each component of the path is matched in turn: the exact entry when
// there is one, else the one entry of the folder that equals it ignoring
// ASCII case (two such entries: no match). To write, the folders are matched
// that way and the file name is kept as given. A path opened through such a
// match is logged once. A folder does not open (EISDIR). Null on failure
// (errno set).
FILE* openFile(const char* path, const char* mode);

// Opens a regular file for reading ("rb"), names matched as openFile
// matches them. The open itself never waits: anything but a regular file (a
// folder, a named pipe, a device) is refused (EISDIR for a folder, EINVAL
// otherwise). Null on failure (errno set).
FILE* openRegularFile(const char* path);

// Whether a file or folder of that name exists, names matched as openFile
// matches them for reading.
bool pathExists(const char* path);
// Whether a folder of that name exists, matched the same way.
bool folderExists(const char* path);

// The last modification time of the file, seconds and nanoseconds in one
// count of nanoseconds; false when its status cannot be read.
bool modificationTime(const char* path, std::int64_t* nanoseconds);

// Gives the file from the name to, which must be free: false (errno
// EEXIST) when a file or folder is there already, and when refused.
bool renameToNewName(const char* from, const char* to);

// Makes the folder (its parent folders matched as openFile matches them for
// writing); true also when a folder of that name exists already.
bool makeFolder(const char* path);

// 64-bit positions of an open file; false or -1 on failure.
bool seekFile(FILE* file, std::int64_t offset, int whence);
std::int64_t tellFile(FILE* file);

// The path that openFile writes to: '\\' turned into '/' and the folders
// matched by letter case as above (path unchanged where nothing matches).
std::string pathForWriting(const char* path);

} // namespace platform

#endif
