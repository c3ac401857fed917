#ifndef PLATFORM_FILEREPLACE_H
#define PLATFORM_FILEREPLACE_H

#include <cstdio>
#include <string>

namespace platform {

// Writing a file whole: the bytes go to a new temporary file in the target's
// folder, which then takes the target's place in one rename, so the target
// always holds either its old bytes or all of the new ones.
//
// Opens the temporary file for writing (target resolved as pathForWriting
// does; the temporary is named after it with a unique suffix and gets the
// target's permissions when the target exists). Null with errno set when the
// folder is missing or refuses, or the target is a folder. A symbolic link
// at the target is replaced by the new file, not written through. The
// temporary stays locked until it is renamed or removed; the temporaries of
// the target that no save holds (left by a killed process) are removed first.
// Where the file system cannot lock, the save runs unlocked and removes no
// other temporaries.
FILE* openReplacement(const char* target, std::string* temporary, std::string* resolvedTarget);

enum ReplaceResult {
  REPLACED,
  REPLACE_WRITE_FAILED,  // the bytes could not be flushed or synced
  REPLACE_RENAME_FAILED, // they could, but the rename was refused
};

// Flushes the file, syncs it to the disk, closes it and renames temporary
// over target, then syncs the folder. On failure (errno set) the temporary
// is removed and the target left as it was. The file is closed in every case.
ReplaceResult commitReplacement(FILE* file, const std::string& temporary,
                                const std::string& target);

// Closes the file and removes the temporary; the target is not touched.
void discardReplacement(FILE* file, const std::string& temporary);

} // namespace platform

#endif
