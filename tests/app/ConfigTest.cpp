// The configuration script: what each value becomes, where the script is
// looked for, and what it refuses.
#include "GameApp.h"
#include "GameConfig.h"
#include "framework/AppConfig.h"
#include "platform/Folders.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include "GameFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

using apptest::TestOS;

class Config : public testing::Test {
protected:
  void SetUp() override {
    start = platform::workingFolder();
    gameConfig() = GameConfig();
  }
  void TearDown() override {
    platform::setWorkingFolder(start.c_str());
    gameConfig() = GameConfig();
  }

  // The record as the entry prepares it.
  static framework::AppConfig entryDefaults() {
    framework::AppConfig c;
    c.width = 800;
    c.height = 600;
    c.framerate = 0;
    c.fullscreen = false;
    c.showCursor = true;
    return c;
  }

  // Reads the script text through the first argument (an absolute path);
  // the exception's text, or "" when it read.
  std::string read(const std::string& text, framework::AppConfig& config) {
    folder.write("config.lua", text);
    os.getArguments().clear();
    os.getArguments().add("trebuchet");
    os.getArguments().add(lang::String((folder / "config.lua").c_str()));
    try {
      GameApp::readConfig(&os, &config);
      return "";
    } catch (const lang::Throwable& e) {
      return e.getMessageText().c_str();
    }
  }

  // The same, with what reached the terminal meanwhile (standard error, as
  // a player's terminal shows it without the diagnostic stream).
  std::string read(const std::string& text, framework::AppConfig& config, std::string* terminal) {
    support::ScopedEnv quiet("TREBUCHET_LOG", nullptr);
    support::OutputCapture err(STDERR_FILENO);
    std::string got = read(text, config);
    *terminal = err.finish();
    return got;
  }

  // What a read leaves: every field it may set, as one text.
  static std::string fields(const framework::AppConfig& c, const GameConfig& g) {
    return std::string(c.name.c_str()) + "|" + std::to_string(c.width) + "x" +
           std::to_string(c.height) + "|" + std::to_string(c.framerate) + "|" +
           std::to_string(c.fullscreen) + std::to_string(c.showCursor) + "|" +
           std::to_string(c.orientation) + "|" + c.product.c_str() + "|" + c.publisher.c_str() +
           "|" + g.dataPath.c_str() + "|" + g.imagePath.c_str() + g.fontPath.c_str() +
           g.audioPath.c_str() + g.localizationPath.c_str() + g.levelPath.c_str() +
           g.scriptPath.c_str() + "|" + g.deviceModel.c_str();
  }

  std::string start;
  support::TempFolder folder;
  TestOS os;
};

TEST_F(Config, ValuesBecomeTheRecordAndTheGameConfiguration) {
  const std::string dataFolder = folder.path();
  const struct {
    std::string script;
    std::function<void(const framework::AppConfig&, const GameConfig&)> check;
  } cases[] = {
      {"width = 1024 height = 700",
       [](const framework::AppConfig& c, const GameConfig& g) {
         EXPECT_EQ(1024, c.width);
         EXPECT_EQ(700, c.height);
         EXPECT_EQ(0, c.framerate);
         EXPECT_FALSE(c.fullscreen);
         EXPECT_TRUE(c.showCursor);
         EXPECT_EQ(0, c.orientation);
         EXPECT_EQ(101, c.iconId);
         EXPECT_TRUE(c.publisher.empty() && c.product.empty() && c.name.empty());
         EXPECT_TRUE(g.dataPath.empty());
         EXPECT_FALSE(g.isLiteVersion || g.isBetaVersion);
       }},
      {"framerate = 59.9 width = 1.9 height = 16384.9",
       [](const framework::AppConfig& c, const GameConfig&) {
         EXPECT_EQ(59, c.framerate);
         EXPECT_EQ(1, c.width);
         EXPECT_EQ(16384, c.height);
       }},
      {"orientation = 90", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(1, c.orientation); }},
      {"orientation = 180.7", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(2, c.orientation); }},
      {"orientation = 270", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(3, c.orientation); }},
      {"orientation = 45", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(0, c.orientation); }},
      {"orientation = -90", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(0, c.orientation); }},
      {"fullscreen = true showCursor = false name = 'Game' publisher = 'Pub' product = 'Prod'",
       [](const framework::AppConfig& c, const GameConfig&) {
         EXPECT_TRUE(c.fullscreen);
         EXPECT_FALSE(c.showCursor);
         EXPECT_EQ("Game", std::string(c.name.c_str()));
         EXPECT_EQ("Pub", std::string(c.publisher.c_str()));
         EXPECT_EQ("Prod", std::string(c.product.c_str()));
       }},
      // Fractions are truncated; a frame rate below 1 is no limit.
      {"framerate = 0.5 height = 600.5", [](const framework::AppConfig& c, const GameConfig&) {
         EXPECT_EQ(0, c.framerate);
         EXPECT_EQ(600, c.height);
       }},
      {"framerate = -5", [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(-5, c.framerate); }},
      // The edition flags: anything but true is false.
      {"isLiteVersion = 1 isBetaVersion = true",
       [](const framework::AppConfig&, const GameConfig& g) {
         EXPECT_FALSE(g.isLiteVersion);
         EXPECT_TRUE(g.isBetaVersion);
       }},
      {"isLiteVersion = 'yes' isBetaVersion = {}",
       [](const framework::AppConfig&, const GameConfig& g) {
         EXPECT_FALSE(g.isLiteVersion || g.isBetaVersion);
       }},
      {"datapath = '' ", [](const framework::AppConfig&, const GameConfig& g) { EXPECT_TRUE(g.dataPath.empty()); }},
      {"datapath = '" + dataFolder + "' imagePath = 'i' fontPath = 'f' audioPath = 'a' "
       "localizationPath = 'l' levelPath = 'v' scriptPath = 's' deviceModel = 'iphone4'",
       [&](const framework::AppConfig&, const GameConfig& g) {
         EXPECT_EQ(dataFolder, std::string(g.dataPath.c_str()));
         const std::string got = std::string(g.imagePath.c_str()) + g.fontPath.c_str() +
                                 g.audioPath.c_str() + g.localizationPath.c_str() +
                                 g.levelPath.c_str() + g.scriptPath.c_str();
         EXPECT_EQ("ifalvs", got);
         EXPECT_EQ("iphone4", std::string(g.deviceModel.c_str()));
       }},
      // The script's globals are its own table: the standard library is not there.
      {"width = (print == nil) and 1 or 2",
       [](const framework::AppConfig& c, const GameConfig&) { EXPECT_EQ(1, c.width); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    gameConfig() = GameConfig();
    framework::AppConfig config = entryDefaults();
    ASSERT_EQ("", read(c.script, config));
    c.check(config, gameConfig());
  }
}

TEST_F(Config, TypeErrorsAndBrokenScriptsEndTheRead) {
  const struct {
    std::string script;
    std::string message;
    bool named; // the whole text: the message, then the script it was read from
    std::string value; // then the value as it was given
  } cases[] = {
      {"name = 5", "Tried to get value name from table, but type was NUMBER instead of STRING", true,
       "5 is a number; write it in quotes"},
      {"width = '800'", "Tried to get value width from table, but type was STRING instead of NUMBER",
       true, "\"800\" is a string; write the number without quotes"},
      {"height = ' 600 '", "Tried to get value height from table, but type was STRING instead of "
       "NUMBER", true, "\" 600 \" is a string; write the number without quotes"},
      {"width = '0x10'", "Tried to get value width from table, but type was STRING instead of NUMBER",
       true, "\"0x10\" is a string; write the number without quotes"},
      {"datapath = 7", "Tried to get value datapath from table, but type was NUMBER instead of STRING",
       true, "7 is a number; write it in quotes"},
      {"width = ", "config.lua"},
      {"local t = nil t.x = 1", "attempt to index local 't'"},
      // A precompiled chunk whose first string claims 0xa5a5... bytes: the
      // interpreter's memory error, not an abort in the allocator.
      {std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x04\x00", 12) + std::string(64, '\xa5'),
       "not enough memory"},
  };
  for (const auto& c : cases) {
    framework::AppConfig config = entryDefaults();
    std::string got = read(c.script, config);
    if (c.named)
      EXPECT_EQ(c.message + ", in " + folder / "config.lua" + ": " + c.value, got);
    else
      EXPECT_NE(std::string::npos, got.find(c.message)) << c.script << ": " << got;
  }
}

// A key given a value that fails its type test is skipped: the record and
// the game configuration keep what they had, and one line on the terminal
// names the script, the key and the value. A number for a string or a
// numeric string for a number passes the test and fails the table getter's
// type check, which ends the read with the value and how to write it.
TEST_F(Config, ValuesOfTheWrongTypeAreSkippedWithALine) {
  const char* const strings[] = {"datapath", "name", "imagePath", "fontPath", "audioPath",
                                 "localizationPath", "levelPath", "scriptPath", "deviceModel",
                                 "product", "publisher"};
  const char* const numbers[] = {"framerate", "orientation"};
  const char* const booleans[] = {"fullscreen", "showCursor"};
  struct Bad {
    const char* value;
    const char* given; // null: the getter's type check
    const char* type;  // the getter's type name of the value
    const char* note;  // after the getter's message: the value and how to write it
  };
  const std::string script = folder / "config.lua";
  int checked = 0;
  auto check = [&](const char* key, const std::string& what, const Bad& bad) {
    SCOPED_TRACE(std::string(key) + " = " + bad.value);
    gameConfig() = GameConfig();
    framework::AppConfig config = entryDefaults();
    std::string terminal;
    const std::string got = read(std::string(key) + " = " + bad.value + " width = 640", config,
                                 &terminal);
    if (bad.given) {
      EXPECT_EQ("", got);
      EXPECT_EQ(script + ": " + key + " is skipped: " + bad.given + " is not " + what + "\n",
                terminal);
      framework::AppConfig want = entryDefaults();
      want.width = 640; // the keys after it are read
      EXPECT_EQ(fields(want, GameConfig()), fields(config, gameConfig()));
    } else {
      EXPECT_EQ(std::string("Tried to get value ") + key + " from table, but type was " +
                    bad.type + " instead of " + (what == "a string" ? "STRING" : "NUMBER") +
                    ", in " + script + ": " + bad.note,
                got);
      EXPECT_EQ("", terminal);
    }
    ++checked;
  };
  for (const char* key : strings)
    for (const Bad& bad : {Bad{"{}", "a table", "", ""}, Bad{"true", "a boolean", "", ""},
                           Bad{"function() end", "a function", "", ""},
                           Bad{"5", nullptr, "NUMBER", "5 is a number; write it in quotes"},
                           Bad{"-2.5", nullptr, "NUMBER", "-2.5 is a number; write it in quotes"}})
      check(key, "a string", bad);
  // A control byte before a digit keeps all three digits of its escape
  // ("\0012" is the bytes 1 and "2", "\12" would be one byte 12).
  for (const char* key : numbers)
    for (const Bad& bad : {Bad{"'fast'", "\"fast\"", "", ""}, Bad{"{}", "a table", "", ""},
                           Bad{"false", "a boolean", "", ""},
                           Bad{"'60 \"fps\"\\n'", "\"60 \\\"fps\\\"\\n\"", "", ""},
                           Bad{"'\\0012'", "\"\\0012\"", "", ""},
                           Bad{"'60'", nullptr, "STRING",
                               "\"60\" is a string; write the number without quotes"}})
      check(key, "a number", bad);
  for (const char* key : booleans)
    for (const Bad& bad : {Bad{"'yes'", "\"yes\"", "", ""}, Bad{"1", "1", "", ""},
                           Bad{"0", "0", "", ""}, Bad{"{}", "a table", "", ""},
                           Bad{"'true'", "\"true\"", "", ""}, Bad{"'\\t9'", "\"\\t9\"", "", ""},
                           Bad{"'\\0272'", "\"\\0272\"", "", ""}, Bad{"'\\1277'", "\"\\1277\"", "", ""}})
      check(key, "true or false", bad);
  EXPECT_EQ(5 * 11 + 6 * 2 + 8 * 2, checked);
}

// The keys that the skipped ones stand among are read as if the skipped
// ones were absent: a configuration with wrong types for every kind still
// starts.
TEST_F(Config, AConfigurationWithSkippedKeysStarts) {
  framework::AppConfig config = entryDefaults();
  std::string terminal;
  ASSERT_EQ("", read("name = {} width = 1024 fullscreen = 1 showCursor = 0 height = 700 "
                     "framerate = 'fast' deviceModel = true orientation = {} product = 'P' "
                     "publisher = 'Q' widht = 640",
                     config, &terminal));
  framework::AppConfig want = entryDefaults();
  want.width = 1024;
  want.height = 700;
  want.product = "P";
  want.publisher = "Q";
  EXPECT_EQ(fields(want, GameConfig()), fields(config, gameConfig()));
  // One line for each skipped key, in the order they are read; none for the
  // key that no one reads.
  const std::string script = folder / "config.lua";
  EXPECT_EQ(script + ": name is skipped: a table is not a string\n" +
                script + ": framerate is skipped: \"fast\" is not a number\n" +
                script + ": fullscreen is skipped: 1 is not true or false\n" +
                script + ": showCursor is skipped: 0 is not true or false\n" +
                script + ": orientation is skipped: a table is not a number\n" +
                script + ": deviceModel is skipped: a boolean is not a string\n",
            terminal);
}

// A data folder that is not there is refused before anything else reads
// from it, with where it was looked for.
TEST_F(Config, ADataFolderThatIsNotThereIsRefused) {
  folder.write("file", "");
  const std::string exe = platform::executableFolder();
  const std::string script = folder / "config.lua";
  const struct {
    std::string datapath;
    std::string message; // empty: it reads
  } cases[] = {
      {"nosuch-data-folder", script + ": datapath must be a folder, not \"nosuch-data-folder\": "
                                      "there is no folder " + exe + "/nosuch-data-folder"},
      {folder / "nosuch", script + ": datapath must be a folder, not \"" + folder / "nosuch" +
                              "\": there is no folder " + folder / "nosuch"},
      {folder / "file", script + ": datapath must be a folder, not \"" + folder / "file" +
                            "\": there is no folder " + folder / "file"},
      {folder.path(), ""},
      {".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datapath);
    gameConfig() = GameConfig();
    framework::AppConfig config = entryDefaults();
    EXPECT_EQ(c.message, read("datapath = '" + c.datapath + "' width = 640", config));
    EXPECT_EQ(c.message.empty() ? 640 : 800, config.width);
  }
}

// A window size that no window can have is refused, naming the script and
// the key; absent, the entry's size stays.
TEST_F(Config, WindowSizesAWindowCannotHaveAreRefused) {
  const struct {
    const char* script;
    const char* given; // null: the script reads
  } cases[] = {
      {"width = -5", "width must be a number from 1 to 16384, not -5"},
      {"width = 0", "width must be a number from 1 to 16384, not 0"},
      {"height = 0.5", "height must be a number from 1 to 16384, not 0.5"},
      {"height = 16385", "height must be a number from 1 to 16384, not 16385"},
      {"width = 1e10", "width must be a number from 1 to 16384, not 1e+10"},
      {"width = -1/0", "width must be a number from 1 to 16384, not -inf"},
      {"width = 0/0", "width must be a number from 1 to 16384, not "},
      {"width = 'wide'", "width must be a number from 1 to 16384, not \"wide\""},
      {"height = {}", "height must be a number from 1 to 16384, not a table"},
      {"width = true", "width must be a number from 1 to 16384, not a boolean"},
      {"width = 1 height = 16384", nullptr},
      {"name = 'no size'", nullptr},
  };
  const std::string script = folder / "config.lua";
  for (const auto& c : cases) {
    framework::AppConfig config = entryDefaults();
    std::string got = read(c.script, config);
    if (!c.given) {
      EXPECT_EQ("", got) << c.script;
      continue;
    }
    EXPECT_EQ(0u, got.find(script + ": " + c.given)) << c.script << ": " << got;
    EXPECT_EQ(800, config.width) << c.script;
    EXPECT_EQ(600, config.height) << c.script;
  }
}

TEST_F(Config, RelativeNamesResolveInTheExecutablesFolder) {
  const std::string exe = platform::executableFolder();
  ASSERT_FALSE(exe.empty());
  const std::string name = "config-test-" + std::to_string(::getpid()) + ".lua";
  FILE* f = std::fopen((exe + "/" + name).c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fputs("width = 321\n", f);
  std::fclose(f);

  ASSERT_TRUE(platform::setWorkingFolder(folder.path().c_str()));
  framework::AppConfig config = entryDefaults();
  os.getArguments().clear();
  os.getArguments().add("trebuchet");
  os.getArguments().add(lang::String(name.c_str()));
  GameApp::readConfig(&os, &config);
  std::remove((exe + "/" + name).c_str());
  EXPECT_EQ(321, config.width);
  EXPECT_EQ(exe, platform::workingFolder());

  // Without an argument: config.lua there, which is missing.
  os.getArguments().clear();
  os.getArguments().add("trebuchet");
  try {
    GameApp::readConfig(&os, &config);
    ADD_FAILURE() << "no exception";
  } catch (const lang::Throwable& e) {
    // The message names the folder it was looked for in.
    EXPECT_EQ("Failed to open " + exe + "/config.lua", std::string(e.getMessageText().c_str()));
  }
}

} // namespace
