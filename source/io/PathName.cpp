/*
 * Normalises a path and splits it into drive, directory, base name and extension. The constructors
 * check the length and give a work copy to build, which turns backslashes into slashes, folds dot
 * components and copies each part into pool_. The part pointers point into the object's own pool_,
 * which is why copies go through rebase.
 */
#include "io/PathName.h"

#include "io/IOException.h"

#include <cstring>

namespace io {

namespace {

// Moves the text from to on down to from and zeroes the bytes it frees.
void removeRange(char* from, char* to) {
  // Source and target may overlap, hence memmove; tail + 1 carries the closing 0 along.
  size_t tail = std::strlen(to);
  std::memmove(from, to, tail + 1);
  std::memset(from + tail + 1, 0, static_cast<size_t>(to - from));
}

// Folds "./" and "dir/../" components in place, left to right; a "../" that
// reaches the start of the path ends the folding.
void fold(char* path) {
  char* p = path;
  while (*p) {
    const bool componentStart = p == path || p[-1] == '/';
    if (componentStart && p[0] == '.' && p[1] == '.' && p[2] == '/') {
      if (p == path)
        return;
      // Steps back over the component before the "../". In "a/b/../c" p is 4 and front goes from 3
      // to 2, so "b/../" is removed, "a/c" remains and the scan resumes at 2.
      char* front = p - 1;
      while (front > path && front[-1] != '/')
        --front;
      removeRange(front, p + 3);
      p = front;
    } else if (componentStart && p[0] == '.' && p[1] == '/') {
      removeRange(p, p + 2);
    } else {
      ++p;
    }
  }
}

} // namespace

PathName::PathName(const lang::String& path) {
  char work[250];
  const int n = path.length();
  // work holds 250 bytes, which is 249 characters and the closing 0.
  if (n > 249)
    throwIOException(lang::Format("Too long path name: \"{0}\"", path));
  std::memcpy(work, path.c_str(), static_cast<size_t>(n) + 1);
  build(work, nullptr);
}

PathName::PathName(const lang::String& directory, const lang::String& name) {
  char work[254];
  const int d = directory.length();
  const int n = name.length();
  // Both strings lie in work one behind the other, each with its closing 0, so d + n + 2 must not
  // exceed 254.
  if (d > 249 || d + n > 252)
    throwIOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", directory, name));
  std::memcpy(work, directory.c_str(), static_cast<size_t>(d) + 1);
  std::memcpy(work + d + 1, name.c_str(), static_cast<size_t>(n) + 1);
  build(work, work + d + 1);
}

PathName::PathName(const PathName& other) { rebase(other); }

PathName& PathName::operator=(const PathName& other) {
  if (this != &other)
    rebase(other);
  return *this;
}

// Copies the used part of the pool and sets each pointer to the same distance from the new pool_.
// Copying the pointers themselves would leave this object reading the other's memory, even after
// its end.
void PathName::rebase(const PathName& other) {
  poolUsed_ = other.poolUsed_;
  std::memcpy(pool_, other.pool_, static_cast<size_t>(poolUsed_));
  const char* const from = other.pool_;
  path_ = pool_ + (other.path_ - from);
  drive_ = pool_ + (other.drive_ - from);
  directory_ = pool_ + (other.directory_ - from);
  baseName_ = pool_ + (other.baseName_ - from);
  extension_ = pool_ + (other.extension_ - from);
}

// A slash at the end is passed over first, so "a/b/c" and "a/b/c/" both give "a/b". A path without
// a slash gives an empty one.
PathName PathName::parent() const {
  size_t n = std::strlen(path_);
  if (n > 0 && path_[n - 1] == '/')
    --n;
  while (n > 0 && path_[n - 1] != '/')
    --n;
  lang::String up;
  up.assign(path_, n > 0 ? static_cast<int>(n) - 1 : 0);
  return PathName(up);
}

// Hands out zeroed bytes from pool_; copyPart relies on the zeroes, since it copies no closing 0.
// The check comes before poolUsed_ moves, so a refused request leaves the pool as it was.
char* PathName::take(int count) {
  if (poolUsed_ + count > POOL_SIZE)
    throwIOException(
        lang::Format("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".",
                     poolUsed_ + count, path_));
  char* p = pool_ + poolUsed_;
  std::memset(p, 0, static_cast<size_t>(count));
  poolUsed_ += count;
  return p;
}

char* PathName::copyPart(const char* begin, const char* end) {
  // Empty parts share the 0 byte at the start of pool_, which the first take in build sets aside.
  if (begin == end)
    return pool_;
  const int n = static_cast<int>(end - begin);
  char* p = take(n + 1);
  std::memcpy(p, begin, static_cast<size_t>(n));
  return p;
}

void PathName::build(const char* directory, const char* name) {
  // A separator in front of the name is dropped when there is a directory, so "a" and "/b" join to
  // "a/b" without a doubled slash.
  if (*directory && name && (*name == '/' || *name == '\\'))
    ++name;
  poolUsed_ = 0;
  path_ = drive_ = directory_ = baseName_ = extension_ = take(1);

  const size_t d = std::strlen(directory);
  const size_t n = name ? std::strlen(name) : 0;
  // The two extra bytes are for a joining slash and the closing 0.
  char* path = take(static_cast<int>(d + n + 2));
  std::memcpy(path, directory, d);
  char* at = path + d;
  if (name) {
    if (d > 0 && directory[d - 1] != '/' && directory[d - 1] != '\\')
      *at++ = '/';
    std::memcpy(at, name, n);
  }
  for (char* p = path; *p; ++p)
    if (*p == '\\')
      *p = '/';
  fold(path);
  path_ = path;

  // drive: through the first ':'; directory: through the last '/' of the rest;
  // the rest splits at its last '.'.
  char* rest = path;
  char* const end = path + std::strlen(path);
  // "c:/a/b.tar.gz" gives "c:", "/a/", "b.tar" and ".gz". A part that is absent stays the empty
  // text set at the start.
  if (char* colon = std::strchr(rest, ':')) {
    drive_ = copyPart(rest, colon + 1);
    rest = colon + 1;
  }
  if (char* slash = std::strrchr(rest, '/')) {
    directory_ = copyPart(rest, slash + 1);
    rest = slash + 1;
  }
  char* dot = std::strrchr(rest, '.');
  baseName_ = copyPart(rest, dot ? dot : end);
  if (dot)
    extension_ = copyPart(dot, end);
}

} // namespace io
