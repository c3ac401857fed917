/*
 * Looks up the folders a process works with, using the environment, the user database, /proc and
 * the current directory, and reports failure as an empty string or false. userDataFolder ties the
 * helpers together: it checks both names, asks dataHome for a base, then has makeFolders create
 * the joined path before handing it out.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A name that stays one folder level below its parent.
bool isFolderName(const char* name) {
  if (!name || !*name)
    return false;
  return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is passed over, because what it names would shift with the working folder.
  if (home && *home == '/')
    return home;
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && *found->pw_dir == '/')
    return found->pw_dir;
  return std::string();
}

std::string dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/')
    return xdg;
  std::string home = homeFolder();
  return home.empty() ? home : home + "/.local/share";
}

// Makes every missing folder of the absolute path, as mkdir -p does.
bool makeFolders(const std::string& path) {
  // For "/a/b" this makes "/a" at 2 and "/a/b" at 4; starting at 1 skips the root.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/')
      continue;
    std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  // EEXIST also arises for a plain file of that name, so only this check proves a folder is there.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string executableFolder() {
  char buffer[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0)
    return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string workingFolder() {
  char buffer[PATH_MAX + 1];
  if (!::getcwd(buffer, sizeof buffer))
    return std::string();
  return buffer;
}

bool setWorkingFolder(const char* path) { return path && ::chdir(path) == 0; }

bool userDataFolder(const char* publisher, const char* product, std::string* path) {
  if (!isFolderName(publisher) || !isFolderName(product))
    return false;
  std::string base = dataHome();
  if (base.empty())
    return false;
  // A base of "/" shrinks to nothing here, and the join below still gives an absolute path.
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  std::string folder = base + "/" + publisher + "/" + product;
  if (folder.size() > USER_FOLDER_MAX || !makeFolders(folder))
    return false;
  *path = folder;
  return true;
}

} // namespace platform
