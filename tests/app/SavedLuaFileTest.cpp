/*
 * Saves Lua tables with saveLuaFile and judges the files from outside the engine: a stock lua5.1
 * process loads them and prints fields, and the folder is counted for leftovers. The fixture
 * compiles one chunk whose globals are the tables that tests save by name. The per-user folder is
 * set through a global call, so the test that needs it sets it and TearDown clears it.
 */
#include "levels/SavedLuaFile.h"

#include "io/AppData.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileNotFoundException.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>

namespace {

// Names that start with a dot are not counted, which drops "." and ".."; a folder that cannot be
// opened gives 0.
int entries(const std::string& folder) {
  int n = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      n += e->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

class SavedLuaFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The table loop contains itself, so it has no finite written form and serves as the save that
    // must fail.
    const std::string source = "settings = {volume = 0.5, language = 'fi_FI', audioEnabled = false,"
                               " levels = {1, 2, {stars = 3}}}\n"
                               "loop = {} loop.self = loop\n";
    io::ByteArrayInputStream in(source.data(), int(source.size()));
    tables.compileSource(in);
  }
  void TearDown() override { io::setAppDataPath(""); }

  // What stock lua5.1 prints for expression of s, the table that file fills.
  std::string stock(const std::string& file, const std::string& expression) {
    int status = 0;
    // setfenv makes the file's globals land in t, and assert turns a file that does not load into
    // a non-zero exit status. The expression sits inside the shell's double quotes, so it may use
    // only single quotes.
    std::string out = support::shellOutput(
        "lua5.1 -e \"local t = {} local f = assert(loadfile('" + file +
            "')) setfenv(f, t) f() local s = t io.write(tostring(" + expression + "))\"",
        &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }

  support::LogCapture quiet;
  support::TempFolder dir;
  lua::LuaState state;
  // Declared after state, since it is built on it and must be destroyed first.
  lua::LuaTable tables{&state};
};

TEST_F(SavedLuaFileTest, IntoTheDataAndThePerUserFolderForStockLua) {
  saveLuaFile(tables, "settings", (dir / "data.lua").c_str(), io::AtomicFileOutputStream::DATA_FOLDER);
  io::setAppDataPath(dir.path().c_str());
  saveLuaFile(tables, "settings", "user.lua", io::AtomicFileOutputStream::USER_FOLDER);
  for (const char* file : {"data.lua", "user.lua"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(stock(dir / file, "s.volume .. ' ' .. s.language .. ' ' .. tostring(s.audioEnabled)"
                                " .. ' ' .. #s.levels .. ' ' .. s.levels[3].stars"),
              "0.5 fi_FI false 3 3");
  }
  // No table under the name: an empty file.
  saveLuaFile(tables, "highscores", "user.lua", io::AtomicFileOutputStream::USER_FOLDER);
  // The same file held the settings a moment ago, so this also shows that a save replaces the old
  // content.
  EXPECT_EQ(dir.read("user.lua"), "");
  EXPECT_EQ(entries(dir.path()), 2);
}

TEST_F(SavedLuaFileTest, AFailedSaveKeepsTheOldFile) {
  dir.write("settings.lua", "settings = {}\n");
  EXPECT_NE(support::thrown<lua::LuaException>([&] {
              saveLuaFile(tables, "loop", (dir / "settings.lua").c_str(),
                          io::AtomicFileOutputStream::DATA_FOLDER);
            }),
            "");
  EXPECT_EQ(dir.read("settings.lua"), "settings = {}\n");
  EXPECT_EQ(entries(dir.path()), 1) << "a temporary file stayed";

  // The levels folder is never made here, so the file cannot be opened.
  const std::string missing = dir / "levels/level1.lua";
  EXPECT_EQ(support::thrown<io::FileNotFoundException>([&] {
              saveLuaFile(tables, "settings", missing.c_str(),
                          io::AtomicFileOutputStream::DATA_FOLDER);
            }),
            "Failed to open " + missing + " for writing");
}

} // namespace
