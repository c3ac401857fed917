#include "platform/File.h"

#include "platform/DebugOutput.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i]))
      return false;
  return !a[i] && i == b.size();
}

bool exists(const std::string& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0;
}

// The one entry of folder that equals name ignoring ASCII case; false when
// there is none or more than one.
bool findFolded(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return false;
  int matches = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (equalIgnoringCase(e->d_name, name) && ++matches == 1)
      found = e->d_name;
  }
  ::closedir(dir);
  return matches == 1;
}

// name with its first count components (those between '/') matched
// folder by folder; false when one of them has no unique match.
bool foldComponents(const std::string& name, size_t count, std::string& out) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    size_t slash = name.find('/', at);
    parts.push_back(name.substr(at, slash == std::string::npos ? slash : slash - at));
    if (slash == std::string::npos)
      break;
    at = slash + 1;
  }
  out.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string match = part;
    if (i < count && !part.empty() && part != "." && part != ".." && !exists(out + part) &&
        !findFolded(out, part, match))
      return false;
    out += match;
    if (i + 1 < parts.size())
      out += '/';
  }
  return true;
}

void logOnce(const std::string& asked, const std::string& opened) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!logged.insert(asked).second)
      return;
  }
  std::string line = "Opened \"" + asked + "\" as \"" + opened + "\" (letter case differs)\n";
  debugOutput(line.c_str());
}

std::string withSlashes(const char* path) {
  std::string name(path);
  for (char& c : name)
    if (c == '\\')
      c = '/';
  return name;
}

// name with its folders (and, with whole, its last component) matched
// ignoring case where the exact entry is missing; false when nothing
// differs from name or a component has no unique match.
bool foldPath(const std::string& name, bool whole, std::string& folded) {
  size_t count = 1;
  for (char c : name)
    count += c == '/';
  return !name.empty() && foldComponents(name, whole ? count : count - 1, folded) &&
         folded != name;
}

// A stream on a folder reads nothing useful: refuse it as a failed open.
FILE* refuseFolder(FILE* f) {
  struct stat s;
  if (f && ::fstat(::fileno(f), &s) == 0 && S_ISDIR(s.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

// The status of path, or of its one case-folded match (logged once).
bool statFolded(const char* path, struct stat* s) {
  if (!path)
    return false;
  std::string name = withSlashes(path);
  if (::stat(name.c_str(), s) == 0)
    return true;
  std::string folded;
  if ((errno != ENOENT && errno != ENOTDIR) || !foldPath(name, true, folded) ||
      ::stat(folded.c_str(), s) != 0)
    return false;
  logOnce(path, folded);
  return true;
}

// open(name), or when nothing is there, open of name's one case-folded
// match (logged once); errno as the failed open left it.
template <typename Open> FILE* openMatched(const char* path, bool whole, Open open) {
  std::string name = withSlashes(path);
  FILE* f = open(name);
  if (f || (errno != ENOENT && errno != ENOTDIR) || name.empty())
    return f;
  const int error = errno;
  std::string folded;
  if (!foldPath(name, whole, folded)) {
    errno = error;
    return nullptr;
  }
  f = open(folded);
  if (f)
    logOnce(path, folded);
  return f;
}

} // namespace

FILE* openFile(const char* path, const char* mode) {
  if (!path || !mode)
    return nullptr;
  // Reading matches every component, writing keeps the file name.
  return openMatched(path, mode[0] == 'r', [mode](const std::string& name) {
    return refuseFolder(std::fopen(name.c_str(), mode));
  });
}

namespace {

// A regular file at name opened without waiting (a named pipe would wait
// for a writer), then made blocking again for reading.
FILE* openRegular(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat s;
  int error = 0;
  if (::fstat(fd, &s) != 0)
    error = errno;
  else if (!S_ISREG(s.st_mode))
    error = S_ISDIR(s.st_mode) ? EISDIR : EINVAL;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  FILE* f = error ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    error = error ? error : errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

} // namespace

FILE* openRegularFile(const char* path) {
  if (!path)
    return nullptr;
  return openMatched(path, true, openRegular);
}

bool pathExists(const char* path) {
  struct stat s;
  return statFolded(path, &s);
}

bool folderExists(const char* path) {
  struct stat s;
  return statFolded(path, &s) && S_ISDIR(s.st_mode);
}

bool modificationTime(const char* path, std::int64_t* nanoseconds) {
  struct stat s;
  if (!nanoseconds || !statFolded(path, &s))
    return false;
  *nanoseconds = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
  return true;
}

bool renameToNewName(const char* from, const char* to) {
  if (!from || !to)
    return false;
  std::string source = withSlashes(from), target = withSlashes(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // A file system without that rename: a new link fails where a name is taken.
  if (::link(source.c_str(), target.c_str()) != 0)
    return false;
  ::unlink(source.c_str());
  return true;
}

bool makeFolder(const char* path) {
  if (!path || !*path)
    return false;
  std::string name = withSlashes(path);
  while (name.size() > 1 && name.back() == '/')
    name.pop_back();
  struct stat s;
  if (statFolded(name.c_str(), &s))
    return S_ISDIR(s.st_mode);
  std::string folded;
  const std::string& made = foldPath(name, false, folded) ? folded : name;
  return ::mkdir(made.c_str(), 0700) == 0;
}

bool seekFile(FILE* file, std::int64_t offset, int whence) {
  return file && ::fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

std::int64_t tellFile(FILE* file) { return file ? static_cast<std::int64_t>(::ftello(file)) : -1; }

std::string pathForWriting(const char* path) {
  std::string name(path ? path : "");
  for (char& c : name)
    if (c == '\\')
      c = '/';
  size_t slash = name.rfind('/');
  if (slash == std::string::npos || exists(name.substr(0, slash + 1)))
    return name;
  size_t count = 1;
  for (char c : name)
    count += c == '/';
  std::string folded;
  return foldComponents(name, count - 1, folded) ? folded : name;
}

} // namespace platform
