#ifndef SUPPORT_TEMPFOLDER_H
#define SUPPORT_TEMPFOLDER_H

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace support {

// A fresh folder under $TMPDIR (or /tmp), removed with its contents at the end of the scope.
class TempFolder {
public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trebuchet-XXXXXX";
    char* made = mkdtemp(&pattern[0]);
    EXPECT_NE(made, nullptr) << "mkdtemp failed";
    path_ = made ? made : "";
  }
  ~TempFolder() {
    if (!path_.empty())
      nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The full path of name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to name, making its folders.
  void write(const std::string& name, const std::string& bytes) const {
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
      mkdir((path_ + "/" + name.substr(0, at)).c_str(), 0777);
    FILE* f = std::fopen((*this / name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The bytes of name; empty when it cannot be read.
  std::string read(const std::string& name) const {
    std::string bytes;
    FILE* f = std::fopen((*this / name).c_str(), "rb");
    if (!f)
      return bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
      bytes.append(buf, n);
    std::fclose(f);
    return bytes;
  }

private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
  }

  std::string path_;
};

} // namespace support

#endif
