#ifndef IO_PATHNAME_H
#define IO_PATHNAME_H

#include "lang/String.h"

namespace io {

// A normalised path split into its parts, all held in the object's own
// 500-byte pool: '\' becomes '/', "./" components drop out and "dir/../"
// folds away (a leading "../" and everything behind it stays). Copies re-base
// their pointers into their own pool. Limits throw io::IOException.
class PathName {
public:
  enum { POOL_SIZE = 500 };

  // At most 249 bytes.
  explicit PathName(const lang::String& path);
  // directory + '/' + name (no '/' added after an empty directory or one that
  // ends in a separator; one leading separator of name is dropped behind a
  // non-empty directory). The directory at most 249 bytes, both at most 252.
  PathName(const lang::String& directory, const lang::String& name);
  PathName(const PathName& other);
  PathName& operator=(const PathName& other);

  // The folder that holds this path: a trailing '/' dropped, cut at the
  // last '/' (none: the empty path).
  PathName parent() const;

  const char* path() const { return path_; }
  // Up to and including the first ':', else empty.
  const char* drive() const { return drive_; }
  // Behind the drive, up to and including the last '/'.
  const char* directory() const { return directory_; }
  // The rest before its last '.'.
  const char* baseName() const { return baseName_; }
  // From the last '.' of the rest on (".png"), else empty.
  const char* extension() const { return extension_; }

private:
  // Joins, normalises and splits; name null: a path without a name part.
  void build(const char* directory, const char* name);
  // count zeroed bytes of the pool.
  char* take(int count);
  char* copyPart(const char* begin, const char* end);
  void rebase(const PathName& other);

  const char* path_;
  const char* drive_;
  const char* directory_;
  const char* baseName_;
  const char* extension_;
  int poolUsed_;
  char pool_[POOL_SIZE];
};

} // namespace io

#endif
