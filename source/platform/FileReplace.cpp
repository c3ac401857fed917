#include "platform/FileReplace.h"

#include "platform/File.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

const char TEMPORARY_MARK[] = ".tmp-";
const size_t SUFFIX_LENGTH = 6;

// Six letters that differ between the names tried by one process and,
// through the pid and the clock, between processes.
std::string uniqueSuffix(unsigned attempt) {
  static std::atomic<unsigned> counter(0);
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long x = static_cast<unsigned long long>(::getpid()) * 2654435761ull ^
                         static_cast<unsigned long long>(now.tv_nsec) ^
                         (static_cast<unsigned long long>(counter++) << 32) ^ attempt;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (size_t i = 0; i < SUFFIX_LENGTH; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    s += letters[(x >> 33) % 36];
  }
  return s;
}

// The folder part of path for open(2): "." for a bare name.
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether entry is base + ".tmp-" + six letters or digits, the name of a
// temporary of the target base.
bool isTemporaryOf(const char* entry, const std::string& base) {
  size_t mark = sizeof TEMPORARY_MARK - 1;
  if (std::strncmp(entry, base.c_str(), base.size()) != 0 ||
      std::strncmp(entry + base.size(), TEMPORARY_MARK, mark) != 0)
    return false;
  const char* suffix = entry + base.size() + mark;
  size_t n = 0;
  for (; suffix[n]; ++n)
    if (!((suffix[n] >= 'a' && suffix[n] <= 'z') || (suffix[n] >= '0' && suffix[n] <= '9')))
      return false;
  return n == SUFFIX_LENGTH;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporaries of path that no save holds: a save keeps its
// temporary locked (flock) from its creation to its rename, and a killed
// one lost its lock with its process. Only regular files are touched.
void removeStaleTemporaries(const std::string& path) {
  std::string folder = folderOf(path);
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  while (const dirent* e = ::readdir(dir)) {
    if (!isTemporaryOf(e->d_name, base))
      continue;
    std::string name = folder + "/" + e->d_name;
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat opened, now;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &now) == 0 &&
        sameFile(opened, now))
      ::unlink(name.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// Locks the new temporary at name for its save; false (fd closed, nothing
// removed) when a clean-up removed it in between, so another name is tried.
// Where no lock can be had at all (ENOLCK, ENOSYS, EINVAL: no lock manager,
// some FUSE file systems) the save goes on unlocked: no clean-up can lock
// there either, so none removes the temporary.
bool holdTemporary(int fd, const std::string& name) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat opened, now;
  if (::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &now) == 0 && sameFile(opened, now))
    return true;
  ::close(fd);
  return false;
}

void syncFolder(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  // The rename has happened; a folder that cannot be synced only loses the
  // guarantee that it survives a power cut.
  ::fsync(fd);
  ::close(fd);
}

} // namespace

FILE* openReplacement(const char* target, std::string* temporary, std::string* resolvedTarget) {
  if (!target || !*target) {
    errno = ENOENT;
    return nullptr;
  }
  std::string path = pathForWriting(target);
  struct stat old;
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  removeStaleTemporaries(path);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + TEMPORARY_MARK + uniqueSuffix(attempt);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return nullptr;
    }
    if (!holdTemporary(fd, name))
      continue;
    if (exists)
      ::fchmod(fd, old.st_mode & 07777);
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      errno = error;
      return nullptr;
    }
    *temporary = name;
    *resolvedTarget = path;
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

ReplaceResult commitReplacement(FILE* file, const std::string& temporary,
                                const std::string& target) {
  errno = 0;
  bool written = std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
  int error = errno;
  ReplaceResult result = REPLACED;
  // The rename comes before the close, which ends the lock that keeps the
  // temporary from other saves' clean-up; once synced, the bytes are on the
  // disk whatever the close reports.
  if (!written)
    result = REPLACE_WRITE_FAILED;
  else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    result = REPLACE_RENAME_FAILED;
    error = errno;
  }
  if (result != REPLACED) {
    ::unlink(temporary.c_str());
    std::fclose(file);
    errno = error ? error : EIO;
    return result;
  }
  std::fclose(file);
  syncFolder(target);
  return REPLACED;
}

void discardReplacement(FILE* file, const std::string& temporary) {
  ::unlink(temporary.c_str());
  if (file)
    std::fclose(file);
}

} // namespace platform
