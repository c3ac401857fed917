/*
 * Pins down which file names count as staying inside their folder, through a yes/no check and
 * through a variant that throws, naming the calling function and the refused name.
 */
#include "io/ConfinedName.h"
#include "lang/Exception.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfinedNameTest, AbsoluteNamesAndClimbingOutAreRefused) {
  struct Case {
    const char* name;
    bool confined;
  } cases[] = {
      {"level1", true},        {"levels/level1.lua", true}, {"levels\\level1.lua", true},
      {"./settings.lua", true}, {"a..b/..c/d..", true},      {"...", true},
      {"", true},              {"/etc/passwd", false},      {"\\windows", false},
      {"C:/save.lua", false},  {"c:save.lua", false},       {"..", false},
      {"../x.lua", false},     {"levels/../../x", false},   {"levels\\..\\x", false},
      {"levels/..", false},    {"a/./../b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(io::isConfinedName(c.name), c.confined) << c.name;
  lang::String hidden;
  // The explicit length 8 keeps the bytes after the 0; assigned as a plain C string this would be
  // just "ok", and the hidden "/../x" would go untested.
  hidden.assign("ok\0/../x", 8);
  EXPECT_FALSE(io::isConfinedName(hidden)) << "a 0 byte hides the rest of the name from the system";
}

TEST(ConfinedNameTest, TheRefusalNamesTheFunctionAndTheName) {
  EXPECT_EQ(support::thrown<lang::Exception>([] { io::checkConfinedName("saveLuaFile", "../x"); }),
            "saveLuaFile: the name ../x leaves its folder (absolute or with ..)");
  // A confined name throws nothing, which thrown reports as "".
  EXPECT_EQ(support::thrown<lang::Exception>([] { io::checkConfinedName("saveLevel", "x"); }), "");
}

} // namespace
