// The executable's, the working and the per-user folder.
#include "platform/Folders.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::userDataFolder;

namespace {

using support::ScopedEnv;
// False also when the path doesn't exist, since stat fails then.
bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}


// Gives each test an empty folder of its own, to stand in for the home or data folder.
class Folders : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // root_ is still empty when SetUp failed, and then there is nothing to remove.
    if (!root_.empty())
      std::system(("rm -rf '" + root_ + "'").c_str());
  }

  std::string root_;
};

} // namespace

TEST_F(Folders, UserFolderUnderXdgDataHomeIsCreated) {
  // The trailing slash must not show up doubled in the resulting path.
  ScopedEnv xdg("XDG_DATA_HOME", (root_ + "/data/").c_str());
  std::string path = "untouched";
  ASSERT_TRUE(userDataFolder("Studio", "Game 2", &path));
  EXPECT_EQ(path, root_ + "/data/Studio/Game 2");
  EXPECT_TRUE(isFolder(path));
  // Asking again finds the folders there.
  ASSERT_TRUE(userDataFolder("Studio", "Game 2", &path));
}

TEST_F(Folders, UserFolderFallsBackToLocalShare) {
  ScopedEnv home("HOME", root_.c_str());
  // Unset, empty and relative values all count as no data home, so the path is built from HOME.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
    ScopedEnv env("XDG_DATA_HOME", xdg);
    std::string path;
    ASSERT_TRUE(userDataFolder("p", "q", &path)) << (xdg ? xdg : "(unset)");
    EXPECT_EQ(path, root_ + "/.local/share/p/q");
  }
}

TEST_F(Folders, UserFolderRefusesNamesThatLeaveTheirLevel) {
  ScopedEnv xdg("XDG_DATA_HOME", root_.c_str());
  struct Case {
    const char* publisher;
    const char* product;
  };
  // Two dots are refused even inside a name, as in "x..y", and so are both kinds of slash.
  const Case cases[] = {
      {"a/b", "c"}, {"a", "b\\c"}, {"..", "c"}, {"a", ".."}, {"x..y", "c"},
      {"", "c"},    {"a", ""},     {nullptr, "c"}, {"a", nullptr}, {"/abs", "c"},
  };
  for (const Case& c : cases) {
    std::string path = "untouched";
    EXPECT_FALSE(userDataFolder(c.publisher, c.product, &path))
        << (c.publisher ? c.publisher : "null") << " | " << (c.product ? c.product : "null");
    // A refusal leaves the caller's string as it was.
    EXPECT_EQ(path, "untouched");
  }
  // Nothing was made for any of them.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + root_ + "')\"").c_str()), 0);
}

TEST_F(Folders, UserFolderLengthAndCreationFailures) {
  std::string path;
  {
    ScopedEnv xdg("XDG_DATA_HOME", root_.c_str());
    // The 3 stands for "/p/". With a root of 19 characters the path is 19 + 3 + (USER_FOLDER_MAX -
    // 22), exactly the longest allowed, and one more character is refused.
    std::string product(platform::USER_FOLDER_MAX - root_.size() - 3, 'x');
    EXPECT_TRUE(userDataFolder("p", product.c_str(), &path));
    EXPECT_EQ(path.size(), static_cast<size_t>(platform::USER_FOLDER_MAX));
    product += 'x';
    EXPECT_FALSE(userDataFolder("p", product.c_str(), &path));
  }
  // The data home is a file: no folder can be made under it.
  std::string file = root_ + "/file";
  ASSERT_EQ(std::system(("touch '" + file + "'").c_str()), 0);
  ScopedEnv xdg("XDG_DATA_HOME", file.c_str());
  EXPECT_FALSE(userDataFolder("p", "q", &path));
}

TEST_F(Folders, ExecutableAndWorkingFolder) {
  std::string exe = platform::executableFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], '/');
  EXPECT_NE(exe.back(), '/');
  // This ties the test to its program's name: the binary must be called test_platform.
  EXPECT_EQ(::access((exe + "/test_platform").c_str(), X_OK), 0) << exe;

  std::string before = platform::workingFolder();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(platform::setWorkingFolder(root_.c_str()));
  char real[4096];
  // The working folder is reported with links resolved, so root_ is resolved too before comparing.
  ASSERT_NE(realpath(root_.c_str(), real), nullptr);
  EXPECT_EQ(platform::workingFolder(), real);
  EXPECT_FALSE(platform::setWorkingFolder((root_ + "/missing").c_str()));
  EXPECT_FALSE(platform::setWorkingFolder(nullptr));
  EXPECT_EQ(platform::workingFolder(), real);
  // Go back before TearDown deletes root_, or the process would be left in a removed folder.
  ASSERT_TRUE(platform::setWorkingFolder(before.c_str()));
}
