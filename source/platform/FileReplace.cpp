#include "platform/FileReplace.h"

#include "platform/File.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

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
  for (int i = 0; i < 6; ++i) {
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
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = path + ".tmp-" + uniqueSuffix(attempt);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return nullptr;
    }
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
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  ReplaceResult result = REPLACED;
  if (!written)
    result = REPLACE_WRITE_FAILED;
  else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    result = REPLACE_RENAME_FAILED;
    error = errno;
  }
  if (result != REPLACED) {
    ::unlink(temporary.c_str());
    errno = error ? error : EIO;
    return result;
  }
  syncFolder(target);
  return REPLACED;
}

void discardReplacement(FILE* file, const std::string& temporary) {
  if (file)
    std::fclose(file);
  ::unlink(temporary.c_str());
}

} // namespace platform
