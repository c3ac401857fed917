/*
 * Tests how a path is joined, folded and split into drive, folder, base name and extension. Tables
 * of cases go through make, which picks the one-path or the two-path constructor, and the parts
 * are compared with the expected texts. Further tests check the two length limits and their
 * messages, that copies hold their own parts, and the parent of a path.
 */
#include "io/PathName.h"
#include "io/IOException.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using io::PathName;

namespace {

// Null and "" differ: null picks the one-path constructor, while "" goes through the joining one
// with an empty folder.
const char* const kSingle = nullptr; // the one-path constructor

struct Case {
  const char* directory; // kSingle: name is the whole path
  std::string name;
  const char* path; // null: the same as name
  const char* drive;
  const char* folder;
  const char* baseName; // null: the same as name
  const char* extension;
};

PathName make(const char* directory, const std::string& name) {
  return directory ? PathName(directory, name.c_str()) : PathName(name.c_str());
}

std::string where(const Case& c) {
  return (c.directory ? "(\"" + std::string(c.directory) + "\", \"" : "(\"") + c.name + "\")";
}

// Backslashes become '/', and ".." removes the part before it: a/../../b gives ../b, but ../x/../y
// is left as it is. A final ".." with no separator after it is not folded, so x/y/.. splits into
// folder x/y/, base name "." and extension ".". The extension starts at the last '.' behind the
// last separator, and the drive ends at the first ':'.
TEST(PathNameTest, JoinsFoldsAndSplits) {
  const Case cases[] = {
      {kSingle, "C:\\data\\..\\img\\a.b.png", "C:/img/a.b.png", "C:", "/img/", "a.b", ".png"},
      {kSingle, "readme", "readme", "", "", "readme", ""},
      {kSingle, "", "", "", "", "", ""},
      {"", "", "", "", "", "", ""},
      // Joining: one '/' between, none after a separator or an empty folder.
      {"dir/", "/x.txt", "dir/x.txt", "", "dir/", "x", ".txt"},
      {"", "/x.txt", "/x.txt", "", "/", "x", ".txt"},
      {"dir", "x.txt", "dir/x.txt", "", "dir/", "x", ".txt"},
      {"dir\\", "\\x.txt", "dir/x.txt", "", "dir/", "x", ".txt"},
      {"dir", "//x", "dir//x", "", "dir//", "x", ""},
      {"a", "", "a/", "", "a/", "", ""},
      {"C:", "x", "C:/x", "C:", "/", "x", ""},
      {"data/levels", "../scripts/x.lua", "data/scripts/x.lua", "", "data/scripts/", "x", ".lua"},
      // Folding.
      {kSingle, "a/b/../c", "a/c", "", "a/", "c", ""},
      {kSingle, "a/../b", "b", "", "", "b", ""},
      {kSingle, "a/../../b", "../b", "", "../", "b", ""},
      {kSingle, "a/b/../../c", "c", "", "", "c", ""},
      {kSingle, "a/./b", "a/b", "", "a/", "b", ""},
      {kSingle, "./a", "a", "", "", "a", ""},
      {kSingle, "./../a", "../a", "", "../", "a", ""},
      {kSingle, "../x/../y", "../x/../y", "", "../x/../", "y", ""},
      {kSingle, "a//./b", "a//b", "", "a//", "b", ""},
      {kSingle, "x/y/..", "x/y/..", "", "x/y/", ".", "."},
      {kSingle, "a/.", "a/.", "", "a/", "", "."},
      {kSingle, "a..b/c", "a..b/c", "", "a..b/", "c", ""},
      // Splitting.
      {kSingle, ".png", ".png", "", "", "", ".png"},
      {kSingle, "a.b/c", "a.b/c", "", "a.b/", "c", ""},
      {kSingle, "D:a:b", "D:a:b", "D:", "", "a:b", ""},
      {kSingle, "sprites\\menu.dat", "sprites/menu.dat", "", "sprites/", "menu", ".dat"},
      // The largest path the pool holds with its one part.
      {kSingle, std::string(248, 'a'), nullptr, "", "", nullptr, ""}, // 1 + 250 + 249 bytes
  };
  for (const Case& c : cases) {
    PathName p = make(c.directory, c.name);
    const std::string whole = c.path ? c.path : c.name;
    EXPECT_EQ(p.path(), whole) << where(c);
    EXPECT_STREQ(p.drive(), c.drive) << where(c);
    EXPECT_STREQ(p.directory(), c.folder) << where(c);
    EXPECT_EQ(p.baseName(), std::string(c.baseName ? c.baseName : c.name)) << where(c);
    EXPECT_STREQ(p.extension(), c.extension) << where(c);
  }
}

// Two limits apply: the work buffer for the joined path, and the pool that stores the path
// together with its parts. The first message quotes the arguments, the second the joined path. The
// 248-byte name in the table above needs 500 bytes of the pool and passes, while 502 throws.
TEST(PathNameTest, LimitsThrow) {
  const std::string d200(200, 'd');
  const std::string d250(250, 'd');
  // 99 + 1 + 145 + 4 = 249 bytes. Folder, base name and extension each take one byte more than
  // their length, which gives 1 + 251 + 101 + 146 + 5 = 504.
  const std::string p249 = std::string(99, 'd') + "/" + std::string(145, 'b') + ".ext";
  struct Limit {
    const char* directory;
    std::string name;
    std::string message;
  } limits[] = {
      {kSingle, std::string(250, 'a'), "Too long path name: \"" + std::string(250, 'a') + "\""},
      {d250.c_str(), "x", "Too long path name: \"" + d250 + "\" and \"x\""},
      {d200.c_str(), std::string(53, 'n'),
       "Too long path name: \"" + d200 + "\" and \"" + std::string(53, 'n') + "\""},
      // Fits the work buffer, not the pool: 1 + 251 + 250.
      {kSingle, std::string(249, 'a'),
       "Path name buffer overflow, 502 bytes. Initial path name was \"" + std::string(249, 'a') +
           "\"."},
      // 1 + 251, the folder 101, the base name 146, the extension 5.
      {kSingle, p249,
       "Path name buffer overflow, 504 bytes. Initial path name was \"" + p249 + "\"."},
      // 1 + 255, the folder 202, the base name 53.
      {d200.c_str(), std::string(52, 'n'),
       "Path name buffer overflow, 510 bytes. Initial path name was \"" + d200 + "/" +
           std::string(52, 'n') + "\"."},
  };
  support::LogCapture quiet;
  for (const Limit& c : limits) {
    try {
      make(c.directory, c.name);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const io::IOException& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()), c.message);
    }
  }
}

// The parts are pointers into the object's own storage, so a part belongs to owner if it lies
// within its sizeof bytes.
bool inside(const char* p, const PathName& owner) {
  const char* begin = reinterpret_cast<const char*>(&owner);
  return p >= begin && p < begin + sizeof owner;
}

TEST(PathNameTest, CopiesOwnTheirParts) {
  // Starts with other contents, so that the assignment has to replace old parts as well.
  PathName copy("x");
  PathName* original = new PathName("C:/img/a.b.png");
  PathName constructed(*original);
  copy = *original;
  delete original; // a part left pointing into it would read freed memory below
  for (const PathName* p : {&constructed, &copy}) {
    EXPECT_STREQ(p->path(), "C:/img/a.b.png");
    EXPECT_STREQ(p->extension(), ".png");
    for (const char* part : {p->path(), p->drive(), p->directory(), p->baseName(), p->extension()})
      EXPECT_TRUE(inside(part, *p));
  }
  // Self-assignment has to leave the text and its parts as they were.
  copy = copy;
  EXPECT_STREQ(copy.path(), "C:/img/a.b.png");
  EXPECT_STREQ(copy.drive(), "C:");
  EXPECT_STREQ(copy.directory(), "/img/");
  EXPECT_STREQ(copy.baseName(), "a.b");
}

TEST(PathNameTest, Parent) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"a/b/c.png", "a/b"},     {"a/b/", "a"}, {"a", ""},
      {"C:\\img\\x", "C:/img"}, {"/x", ""},    {"a/b/../c/d", "a/c"},
  };
  // A trailing separator does not count as an empty last name: "a/b/" gives "a", not "a/b".
  // Folding comes before, so a/b/../c/d is a/c/d and its parent a/c.
  for (const auto& c : cases)
    EXPECT_STREQ(PathName(c.path).parent().path(), c.parent) << c.path;
}

} // namespace
