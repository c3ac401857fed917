// Files and folders by name: folders refused at open, existence, modification
// times and folder creation, each with the letter-case fallback.
#include "platform/File.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdint>
#include <sys/stat.h>
#include <time.h>

namespace {

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(File, FolderDoesNotOpenAsAFile) {
  support::TempFolder scratch;
  scratch.write("Data/file.txt", "x");
  for (const std::string& name : {scratch / "Data", scratch / "data", scratch.path()}) {
    errno = 0;
    EXPECT_EQ(nullptr, platform::openFile(name.c_str(), "rb")) << name;
    EXPECT_EQ(EISDIR, errno) << name;
  }
  FILE* f = platform::openFile((scratch / "data/FILE.TXT").c_str(), "rb");
  ASSERT_NE(nullptr, f);
  std::fclose(f);
}

TEST(File, ExistenceMatchesLetterCase) {
  support::TempFolder scratch;
  scratch.write("Levels/One.lua", "x");
  const struct {
    std::string name;
    bool exists;
  } cases[] = {
      {"Levels", true},          {"levels", true},   {"LEVELS/one.lua", true},
      {"Levels\\One.lua", true}, {"missing", false}, {"Levels/Two.lua", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.exists, platform::pathExists((scratch / c.name).c_str())) << c.name;
  EXPECT_FALSE(platform::pathExists(nullptr));
}

TEST(File, ModificationTimeCarriesNanoseconds) {
  support::TempFolder scratch;
  scratch.write("Game.lua", "x");
  const timespec times[2] = {{1000, 0}, {1700000000, 123456789}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, (scratch / "Game.lua").c_str(), times, 0));
  std::int64_t t = 0;
  ASSERT_TRUE(platform::modificationTime((scratch / "game.lua").c_str(), &t));
  EXPECT_EQ(INT64_C(1700000000123456789), t);

  t = 42;
  EXPECT_FALSE(platform::modificationTime((scratch / "missing.lua").c_str(), &t));
  EXPECT_EQ(42, t);
}

TEST(File, MakeFolderUnderCaseFoldedParent) {
  support::TempFolder scratch;
  ASSERT_EQ(0, ::mkdir((scratch / "Levels").c_str(), 0700));
  EXPECT_TRUE(platform::makeFolder((scratch / "levels/Custom").c_str()));
  EXPECT_TRUE(isFolder(scratch / "Levels/Custom"));
  // Already there, also by another letter case or with a trailing slash.
  EXPECT_TRUE(platform::makeFolder((scratch / "LEVELS/custom/").c_str()));
  // A file of that name, or a missing parent, is not a folder made.
  scratch.write("plain", "x");
  EXPECT_FALSE(platform::makeFolder((scratch / "plain").c_str()));
  EXPECT_FALSE(platform::makeFolder((scratch / "no/such").c_str()));
  EXPECT_FALSE(platform::makeFolder(""));
}

} // namespace
