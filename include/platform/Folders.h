#ifndef PLATFORM_FOLDERS_H
#define PLATFORM_FOLDERS_H

#include <string>

namespace platform {

// The folder of the running executable, without a trailing '/'; empty when
// it cannot be read.
std::string executableFolder();

// The working folder; empty when it cannot be read.
std::string workingFolder();
// Changes the working folder; false when refused.
bool setWorkingFolder(const char* path);

// The longest per-user folder path accepted, in bytes.
enum { USER_FOLDER_MAX = 259 };

// The per-user folder <data home>/<publisher>/<product>, where the data home
// is $XDG_DATA_HOME when that is an absolute path, else ~/.local/share.
// Creates the folders that are missing. False, and path left alone, when a
// name is empty or holds '/', '\' or "..", when the path would be longer
// than USER_FOLDER_MAX, or when a folder cannot be made.
bool userDataFolder(const char* publisher, const char* product, std::string* path);

} // namespace platform

#endif
