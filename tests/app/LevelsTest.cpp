// Levels and saved Lua files as the scripts use them: loadLevel, saveLevel,
// saveLuaFile, createDirectory and checkDirectory, the files checked with
// Debian's stock lua5.1.
#include "GameFixture.h"

#include "host/Particles.h"
#include "physics/PhysicsWorld.h"
#include "physics/RollingSounds.h"
#include "support/FileSizeLimit.h"
#include "support/KilledSaves.h"
#include "support/Shell.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using apptest::GameFixture;

// Files in folder whose names hold part (temporaries are the target's name
// with a suffix).
int entriesContaining(const std::string& folder, const std::string& part) {
  // Each match adds the bool's 1. A folder that cannot be opened gives 0, the same answer as a
  // folder without matches, so a check that expects 0 says something only while the folder exists.
  int n = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      n += std::string(e->d_name).find(part) != std::string::npos;
    closedir(dir);
  }
  return n;
}

// F_OK asks only whether the path is there, so a folder counts as well as a file, and permissions
// on the entry itself do not matter.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Every test here begins with a started host, the two scripts that loadLevel reads, empty object
// tables and a Lua tool that turns a saved file into text with a fixed order. Tests change the
// world through run() and objects(), save, and compare what stock() gives back.
class Levels : public GameFixture {
protected:
  // The scripts go into the map before start(), as the Host tests do with theirs. Their values
  // come back after a load in blockTable and particleTable, where the tests look for
  // damageFactors.wood and dust.lifeTime.
  void SetUp() override {
    GameFixture::SetUp();
    scripts["blocks.lua"] = "themes = {forest = {}}\ndamageFactors = {wood = 1}\n";
    scripts["particles.lua"] = "particles = {dust = {lifeTime = 1}}\n";
    start();
    // The host calls back into the collision functions, and hits counts those calls, so a test can
    // tell whether collisions are reported. A fatal failure here in SetUp keeps googletest from
    // running the test body.
    ASSERT_EQ("", run("objects.world = {} objects.joints = {}\n"
                      "scoreTable = { blocks = { score = 0 } }\n"
                      "hits = 0\n"
                      "function birdCollision() hits = hits + 1 end\n"
                      "function blockCollision() hits = hits + 1 end\n"
                      "function removeBlocks() end\n"));
    // A canonical text of what a file's chunk assigns, keys sorted.
    tools.write("dump.lua",
                "local function dump(v)\n"
                "  if type(v) == 'string' then return string.format('%q', v) end\n"
                "  if type(v) ~= 'table' then return tostring(v) end\n"
                "  local keys = {}\n"
                "  for k in pairs(v) do keys[#keys + 1] = k end\n"
                "  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)\n"
                "  local parts = {}\n"
                "  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. "
                "dump(v[k]) end\n"
                "  return '{' .. table.concat(parts, ',') .. '}'\n"
                "end\n"
                "local t = {}\n"
                "local f = assert(loadfile(arg[1]))\n"
                "setfenv(f, t) f() io.write(dump(t))\n");
  }

  // The file's tables as stock lua5.1 loads them (dump.lua).
  std::string stock(const std::string& file) {
    // A file that does not load makes lua5.1 end with a non-zero status, which fails the test with
    // the interpreter's output as the message. The check is not fatal: the output is still
    // returned and the caller's comparison goes on. An empty file gives "{}", because the chunk's
    // globals land in a fresh table.
    int status = 0;
    std::string out = support::shellOutput("lua5.1 '" + tools / "dump.lua" + "' '" + file + "'",
                                           &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }

  GameLua& lua() { return *app->scriptHost(); }
  // Empties the host's objects table (the host keeps that table, so the
  // scripts change it rather than replace it) and runs source.
  std::string objects(const std::string& source) {
    // Setting existing fields to nil while pairs walks the table is allowed in Lua, so one pass
    // empties it. Afterwards there is not even a world field: source that needs one must assign
    // it, and objects("") leaves none.
    return run("for k in _G.pairs(objects) do objects[k] = nil end\n" + source);
  }

  // A folder apart from data and user, so that dump.lua is not among the entries that the tests
  // count or look for there.
  support::TempFolder tools;
};

// The source holds more than a level file keeps: velocities, mass, sprite and type on block1, an
// owner given as a string on 'bird 1', and a world entry that is no table. Comparing it with
// kLevelAsLoaded shows what saveLevel drops.
const char kLevel[] =
    "objects.theme = 'forest'\n"
    "objects.birdCameraData = {x = 1, y = 2, zoom = 0.5}\n"
    "objects.castleCameraData = {x = 30, y = 2}\n"
    "objects.physicsToWorld = 20\n"
    "objects.joints = {j1 = {name = 'j1', end1 = 'a', end2 = 'b', type = 1}}\n"
    "objects.counts = {birds = 3, blocks = 2}\n"
    "objects.doNotWaitForMovingObjects = false\n"
    "objects.world = {\n"
    "  block1 = {name = 'block1', definition = 'WoodBox', x = 1.5, y = -2, angle = 0.25,\n"
    "            owner = 2, xVel = 4, yVel = 1, mass = 1, sprite = 's', type = 'box'},\n"
    "  ['bird 1'] = {name = 'bird 1', definition = 'Bird', x = 0, y = 0, angle = 0,\n"
    "                startNumber = 1, owner = '3'},\n"
    "  [1] = 'an entry that is no object',\n"
    "}\n";

// The form that dump.lua prints: keys sorted by their text and unquoted, so "bird 1" comes before
// "block1", and string values quoted with %q. The string owner '3' is gone while block1's number 2
// stays. A new field in kLevel that is saved has to be added here at its sorted place.
const char kLevelAsLoaded[] =
    "{birdCameraData={x=1,y=2,zoom=0.5},castleCameraData={x=30,y=2},counts={birds=3,blocks=2},"
    "doNotWaitForMovingObjects=false,joints={j1={end1=\"a\",end2=\"b\",name=\"j1\",type=1}},"
    "physicsToWorld=20,theme=\"forest\",world={bird 1={angle=0,definition=\"Bird\","
    "name=\"bird 1\",startNumber=1,x=0,y=0},block1={angle=0.25,definition=\"WoodBox\","
    "name=\"block1\",owner=2,x=1.5,y=-2}}}";

// The level is saved first, then the world is filled with everything a load has to clear, and only
// then is the level loaded. Without that filling, the checks for empty containers would pass on a
// load that clears nothing.
TEST_F(Levels, ASavedLevelLoadsBackIntoAnEmptyWorld) {
  ASSERT_EQ("", objects(kLevel));
  ASSERT_EQ("", run("saveLevel('level1')"));
  EXPECT_EQ(stock(data / "level1.lua"), kLevelAsLoaded);

  // What the level before leaves: objects, a joint, time not stepped,
  // particle limits, trajectories and a changed translation limit.
  ASSERT_EQ("", run("createCircle('a', '', 0, 0, 0.5, 1, 0.5, 0, false, 1)\n"
                    "createCircle('b', '', 4, 0, 0.5, 1, 0.5, 0, false, 1)\n"
                    "createJoint('j', 'a', 'b', 1)\n"
                    "setMaxTranslation(9)\n"
                    "setPhysicsEnabled(true)\n"));
  lua().update(0.02f);
  lua().trajectories().addPoint(1, 5, 5);
  lua().trajectories().addPuff(1, 5, 5);
  // Fatal on purpose: if the update left no time over, the later check that the load sets the
  // accumulator to 0 would prove nothing.
  ASSERT_GT(lua().physics().accumulator(), 0.f);
  log.clear();

  ASSERT_EQ("", run("loadLevel('level1')"));
  // The log was emptied just before the load, so the positions belong to this load alone. find
  // gives npos, the largest size_t, for a missing line, which breaks the chain of comparisons for
  // the first two; the last line needs its own check against npos.
  std::string text = log.text();
  size_t blocks = text.find("Loading blocks...\n");
  size_t removing = text.find("Removing physics objects...\n");
  size_t level = text.find("Loading level from file...\n");
  EXPECT_TRUE(blocks < removing && removing < level && level != std::string::npos) << text;
  EXPECT_EQ(log.count("Unable to load level.\n"), 0);

  // The host's own lists and the Box2D world are counted separately: a body left in the world
  // without an entry in the lists would show only in GetBodyCount().
  EXPECT_EQ(lua().physics().objects().size(), 0);
  EXPECT_EQ(lua().physics().joints().size(), 0);
  EXPECT_EQ(lua().world()->GetBodyCount(), 0);
  EXPECT_EQ(lua().physics().accumulator(), 0.f);
  EXPECT_FALSE(lua().levelLoading());
  // These limits are globals outside the world, so emptying the world does not reset them. The
  // script's 9 had made the square 81; the load has to bring back both values together, 2 and 4.
  EXPECT_EQ(b2_userMaxTranslation, 2.f);
  EXPECT_EQ(b2_userMaxTranslationSquared, 4.f);
  for (int material = 1; material <= 3; ++material)
    EXPECT_EQ(lua().rollingSounds().voice(material), -1);
  ParticleEffects& particles = lua().particles().effects();
  EXPECT_EQ(particles.particles().size(), 0);
  EXPECT_EQ(particles.softLimit(), 500);
  EXPECT_EQ(particles.softLimitFactor(), 0.5f);
  EXPECT_EQ(particles.hardLimit(), 1000);
  EXPECT_EQ(lua().trajectories().points(0).size(), 0);
  EXPECT_EQ(lua().trajectories().puffs(0).size(), 0);
  // Both numbers come from the scripts placed in SetUp, which shows that the load ran blocks.lua
  // and particles.lua as well as the level file.
  EXPECT_EQ("1 1", eval("blockTable.damageFactors.wood .. ' ' .. particleTable.particles.dust.lifeTime"));
  // The scripts' own tables stay; they rebuild the level from loadedObjects.
  EXPECT_EQ("WoodBox", eval("objects.world.block1.definition"));

  // loadedObjects as saved again holds just what the level file held.
  ASSERT_EQ("", run("saveLuaFile('reloaded.lua', 'loadedObjects', false)"));
  EXPECT_EQ(stock(data / "reloaded.lua"), kLevelAsLoaded);
}

// Each field only with its type; a world always, with the objects' six keys.
TEST_F(Levels, TheLevelFileHoldsTypedFieldsAndTheObjectsKeysOnly) {
  // objects is Lua source that runs on the emptied objects table; loaded is the dump expected from
  // the file that saveLevel then writes.
  struct Case {
    const char* objects;
    const char* loaded;
  };
  // A field of the wrong type is left out without an error, while an empty string, an empty table
  // and a boolean of the right type are kept. In the last case xVel is no saved key, startNumber
  // is a string, and the entries 5 and false are no tables, so only a's other fields remain. A
  // number as key is tolerated there because its entry is no object.
  const Case cases[] = {
      {"", "{world={}}"},
      {"objects.world = 5", "{world={}}"},
      {"objects.theme = 7 objects.physicsToWorld = '20' objects.doNotWaitForMovingObjects = 'yes'"
       " objects.joints = 'x' objects.counts = 1 objects.birdCameraData = true"
       " objects.castleCameraData = 'c'",
       "{world={}}"},
      {"objects.theme = '' objects.doNotWaitForMovingObjects = true objects.counts = {}",
       "{counts={},doNotWaitForMovingObjects=true,theme=\"\",world={}}"},
      {"objects.world = {a = {name = 'n', definition = 'd', x = 1, y = 2, angle = 3, owner = 2,"
       " xVel = 9, startNumber = '4'}, [2] = 5, b = false}",
       "{world={a={angle=3,definition=\"d\",name=\"n\",owner=2,x=1,y=2}}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    ASSERT_EQ("", objects(c.objects));
    ASSERT_EQ("", run("saveLevel('typed')"));
    EXPECT_EQ(stock(data / "typed.lua"), c.loaded);
  }
}

TEST_F(Levels, ALevelThatCannotBeSavedKeepsTheOldFile) {
  // Every failing save below aims at this one file, so a single look at its text after all of them
  // covers each case.
  data.write("kept.lua", "old = 1\n");
  struct Case {
    const char* world;
    const char* error;
  };
  // The message names the table that was read and the reader, before the
  // call stack when there is one.
  const Case cases[] = {
      // An entry's key is its name: a key of another type says so.
      {"{{name = 'a', definition = 'd', x = 1, y = 2, angle = 0}}",
       "Excepted type STRING at stack position -1 but found NUMBER, in objects.world (a key is "
       "a NUMBER where an object's name must be), read by saveLevel\nCall stack:\n"},
      {"{[true] = {name = 'a', definition = 'd', x = 1, y = 2, angle = 0}}",
       "Excepted type STRING at stack position -1 but found BOOLEAN, in objects.world (a key is "
       "a BOOLEAN where an object's name must be), read by saveLevel\nCall stack:\n"},
      {"{[{}] = {name = 'a', definition = 'd', x = 1, y = 2, angle = 0}}",
       "Excepted type STRING at stack position -1 but found TABLE, in objects.world (a key is "
       "a TABLE where an object's name must be), read by saveLevel\nCall stack:\n"},
      {"{a = {name = 'a', definition = 'd', x = 1, y = 2}}",
       "Tried to get value angle from table, but type was NIL instead of NUMBER, in "
       "objects.world.a, read by saveLevel"},
      {"{a = {name = 'a', definition = 5, x = 1, y = 2, angle = 0}}",
       "Tried to get value definition from table, but type was NUMBER instead of STRING, in "
       "objects.world.a, read by saveLevel"},
      {"{a = {name = 'a', definition = 'd', x = '1', y = 2, angle = 0}}",
       "Tried to get value x from table, but type was STRING instead of NUMBER, in "
       "objects.world.a, read by saveLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    ASSERT_EQ("", objects(std::string("objects.world = ") + c.world));
    const std::string error = run("saveLevel('kept')");
    // Only the start is compared, because a call stack of varying text may follow. When the
    // message has no call stack, the whole of it must match, so nothing unexpected can trail
    // behind.
    EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
    if (error.find("Call stack") == std::string::npos) {
      EXPECT_EQ(error, c.error);
    }
  }
  // A cycle in a table saved whole: the writer refuses before the file changes.
  ASSERT_EQ("", objects("objects.counts = {} objects.counts.self = objects.counts"));
  EXPECT_NE(run("saveLevel('kept')"), "");
  EXPECT_EQ(data.read("kept.lua"), "old = 1\n");
  // Just kept.lua itself may match. A temporary carries the target's name with a suffix, so one
  // left behind would raise the count to 2.
  EXPECT_EQ(entriesContaining(data.path(), "kept"), 1) << "a temporary file stayed";

  // The cycle is cleared first, so that the missing folder is the only reason left for the next
  // save to fail.
  ASSERT_EQ("", objects(""));
  EXPECT_EQ(run("saveLevel('no/such/level')"),
            "Failed to open " + data / "no/such/level.lua" + " for writing");
}

// Names for writing stay inside their folder.
TEST_F(Levels, WritesOutsideTheirFolderAreRefused) {
  // The last component of the data folder's path makes the escaping names unique to this test.
  // With a data folder /tmp/ab, "../ab-up" would land at /tmp/ab-up, which is data.path() + "-up",
  // the path looked for at the end.
  const std::string leaf = data.path().substr(data.path().rfind('/') + 1);
  const std::string names[] = {data.path() + "-absolute", "../" + leaf + "-up",
                               "levels/../../" + leaf + "-deep", "a\\..\\..\\" + leaf + "-back",
                               "C:" + leaf};
  const char* calls[] = {"saveLevel", "saveLuaFile", "createDirectory"};
  // The arguments after the name, in step with calls: saveLuaFile also needs a table's name and
  // the folder flag. An entry added to one array needs its partner in the other.
  const char* rest[] = {"", ", 'settings', false", ""};
  for (int i = 0; i < 3; ++i)
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(calls[i]) + " " + name);
      std::string quoted = name;
      // Lua reads a backslash in a quoted string as an escape, so each one is doubled: a\..\b
      // becomes a\\..\\b in the source. Stepping by 2 passes the pair just made; a smaller step
      // would find its second half again and never end. The expected message uses the undoubled
      // name.
      for (size_t at = 0; (at = quoted.find('\\', at)) != std::string::npos; at += 2)
        quoted.insert(at, "\\");
      EXPECT_EQ(run(std::string(calls[i]) + "('" + quoted + "'" + rest[i] + ")"),
                std::string(calls[i]) + ": the name " + name +
                    " leaves its folder (absolute or with ..)");
    }
  // The loop passed false, the data folder. With true the file would go to the per-user folder,
  // and the same refusal must hold there.
  EXPECT_EQ(run("saveLuaFile('/abs.lua', 'settings', true)"),
            "saveLuaFile: the name /abs.lua leaves its folder (absolute or with ..)");
  // Both spellings are looked for because saveLevel adds .lua to its name, while saveLuaFile and
  // createDirectory use the name as given.
  for (const char* suffix : {"-absolute", "-up", "-deep", "-back"}) {
    EXPECT_FALSE(exists(data.path() + suffix));
    EXPECT_FALSE(exists(data.path() + suffix + ".lua"));
  }
  // Dots inside a name are no component.
  ASSERT_EQ("", run("saveLevel('my..level') saveLuaFile('./a..b.lua', 'settings', true)"));
  EXPECT_TRUE(exists(data / "my..level.lua"));
  EXPECT_TRUE(exists(user / "a..b.lua"));
}

TEST_F(Levels, LuaFilesGoToTheDataOrThePerUserFolder) {
  // The name holds quotes to test their escaping, and levels is an array, which the dump prints
  // with its keys as 1=1,2=2.
  ASSERT_EQ("", run("settings = {volume = 0.5, name = 'A \"q\"', levels = {1, 2}}\n"
                    "saveLuaFile('data.lua', 'settings', false)\n"
                    "saveLuaFile('user.lua', 'settings', true)\n"));
  const char settings[] = "{levels={1=1,2=2},name=\"A \\\"q\\\"\",volume=0.5}";
  EXPECT_EQ(stock(data / "data.lua"), settings);
  EXPECT_EQ(stock(user / "user.lua"), settings);
  EXPECT_FALSE(exists(data / "user.lua"));
  EXPECT_FALSE(exists(user / "data.lua"));

  // No table under the name: an empty file, also over an old one.
  user.write("user.lua", "old = 1\n");
  // Two ways of having no table: a name that was never set, and volume, which exists but is a
  // number. Both targets were filled before, so the empty text shows that the old content was
  // replaced.
  ASSERT_EQ("", run("saveLuaFile('user.lua', 'noSuchTable', true) volume = 3\n"
                    "saveLuaFile('data.lua', 'volume', false)"));
  EXPECT_TRUE(exists(user / "user.lua"));
  EXPECT_EQ(user.read("user.lua"), "");
  EXPECT_EQ(data.read("data.lua"), "");

  EXPECT_EQ(run("saveLuaFile('none/x.lua', 'settings', false)"),
            "Failed to open " + data / "none/x.lua" + " for writing");
  EXPECT_EQ(run("saveLuaFile('none/x.lua', 'settings', true)"),
            "Failed to open " + user / "none/x.lua" + " for writing");
  // rfind with start 0 can match only at the very beginning, so a result of 0 means that the
  // message starts with this text, whatever follows.
  EXPECT_EQ(run("saveLuaFile('x.lua', 'settings', nil)").rfind(
                "Excepted type BOOLEAN at stack position 3 but found NIL", 0),
            0u);
  EXPECT_EQ(entriesContaining(user.path(), ".tmp"), 0);
  EXPECT_EQ(entriesContaining(data.path(), ".tmp"), 0);
}

TEST_F(Levels, FoldersAreMadeInTheDataFolderAndCheckedAsNamed) {
  // checkDirectory takes a relative name from the working folder, and a case below expects "false"
  // for "levels". A folder of that name where the test runs would turn the answer.
  ASSERT_FALSE(exists("levels")) << "the working folder has a levels folder";
  // Making a folder that is already there raises nothing. Neither does one whose parent is
  // missing, but then nothing is made, not even the parent, as the check on "missing" shows.
  ASSERT_EQ("", run("createDirectory('levels') createDirectory('levels')\n"
                    "createDirectory('missing/inner')\n"
                    "saveLevel('levels/one')"));
  EXPECT_TRUE(exists(data / "levels/one.lua"));
  EXPECT_FALSE(exists(data / "missing"));
  struct Case {
    std::string name;
    const char* answer;
  };
  // The second case shows that the answer is about existence only: a plain file is "true" as well.
  const Case cases[] = {
      {data / "levels", "true"},
      {data / "levels/one.lua", "true"},
      {"levels", "false"}, // only under the data folder, not the working folder
      {data / "nothing", "false"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eval("checkDirectory('" + c.name + "')"), c.answer) << c.name;
}

// A level that does not load leaves no description of the level before, and
// collisions count again afterwards.
TEST_F(Levels, ALevelThatDoesNotLoadIsLoggedAndLeavesNoLoadedObjects) {
  data.write("good.lua", "theme = 'forest'\nworld = {}\n");
  data.write("syntax.lua", "world = {\n");
  data.write("fails.lua", "theme = 'x'\nworld = nosuch.field\n");
  // The length is passed because the bytes contain a zero, where a conversion from a C string
  // would stop. The text added after them follows the eighth byte.
  data.write("compiled.lua", std::string("\x1bLua\x51\x00\x01\x04", 8) + "rest");
  data.write("exits.lua", "world = {}\nos.exit(1)\n");
  // Each failure's line is followed by the level and the cause.
  const struct {
    const char* name;
    const char* cause;
  } cases[] = {
      {"missing", "Failed to open {level}"},
      {"syntax", "Error while compiling Lua: [string \"{level}\"]:2: unexpected symbol near '<eof>'"},
      {"fails", "[string \"{level}\"]:2: attempt to index global 'nosuch' (a nil value)"},
      {"compiled", "Error while compiling Lua: {level}: precompiled chunks are not accepted"},
      // A level runs in a table of its own: no os there.
      {"exits", "[string \"{level}\"]:2: attempt to index global 'os' (a nil value)"},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    // Loaded anew in each round, so that there is a description to lose: the later "nil" for
    // loadedObjects then comes from the failed load and not from the round before.
    ASSERT_EQ("", run("loadLevel('good')"));
    ASSERT_EQ("forest", eval("loadedObjects.theme"));
    log.clear();
    // The empty result means that the script gets no error when a level does not load. It can tell
    // only by loadedObjects being nil; the cause goes to the log.
    ASSERT_EQ("", run("loadLevel('" + name + "')"));
    EXPECT_EQ(log.count("Unable to load level.\n"), 1);
    std::string cause = c.cause;
    const std::string level = data / (name + ".lua");
    // The 7 is the length of "{level}". Each cause must hold the mark once: replace would throw on
    // a cause without it, and a second one would stay in the text.
    cause.replace(cause.find("{level}"), 7, level);
    EXPECT_EQ(log.count("Level " + level + ": " + cause + "\n"), 1) << log.text();
    const std::vector<std::string> lines = log.lines();
    const auto failed = std::find(lines.begin(), lines.end(), "Unable to load level.\n");
    // Fatal because the next check reads failed[1], which would lie past the end if the line were
    // missing or the last one.
    ASSERT_TRUE(failed != lines.end() && failed + 1 != lines.end());
    EXPECT_EQ(0u, failed[1].find("Level " + level + ": ")) << "right after the line";
    EXPECT_EQ("nil", eval("loadedObjects"));
    EXPECT_FALSE(lua().levelLoading());
    EXPECT_EQ("forest", eval("_G.next(blockTable.themes)")) << "blocks.lua was read";
  }

  ASSERT_EQ("", run("createCircle('a', '', 0, 0, 0.5, 1, 0.5, 0, true, 1)\n"
                    "createCircle('b', '', 0.8, 0, 0.5, 1, 0.5, 0, true, 1)\n"
                    "setPhysicsEnabled(true)\n"));
  // The circles of radius 0.5 are 0.8 apart, less than the 1.0 of both radii, so they already
  // overlap and touch as soon as the world steps, without having to move first.
  lua().update(0.1f);
  EXPECT_GT(std::stof(eval("hits")), 0.f) << "collisions stayed off";

  // A failure before the level file (no script path) reaches the script and
  // leaves collisions on.
  ASSERT_EQ("", run("scriptPath = nil"));
  EXPECT_EQ(run("loadLevel('good')").rfind(
                "Tried to get value scriptPath from table, but type was NIL instead of STRING", 0),
            0u);
  EXPECT_FALSE(lua().levelLoading());
}

// A level file's numbers reach the world only through the create functions,
// which refuse what the world cannot hold; the rest of the level builds.
TEST_F(Levels, ALevelWithNumbersTheWorldCannotHoldBuildsOnlyTheRest) {
  data.write("wild.lua", "world = {\n"
                         "  nanX = {x = 0/0, y = 0, width = 1, height = 1},\n"
                         "  infY = {x = 0, y = 1/0, width = 1, height = 1},\n"
                         "  farX = {x = 1e30, y = 0, width = 1, height = 1},\n"
                         "  flat = {x = 0, y = 0, width = 2, height = 0},\n"
                         "  fine = {x = 1, y = 2, width = 1, height = 1},\n"
                         "}\n");
  // loadLevel only fills loadedObjects; this loop does the building, as a game script would. The
  // pcall keeps one refusal from ending the loop, and each message is stored under its object's
  // name, so the undefined order of pairs does not matter.
  ASSERT_EQ("", run("loadLevel('wild')\n"
                    "errors = {}\n"
                    "for name, e in _G.pairs(loadedObjects.world) do\n"
                    "  local ok, message = _G.pcall(createBox, name, '', e.x, e.y, e.width,\n"
                    "                               e.height, 1, 0.5, 0, true, false, 1)\n"
                    "  if not ok then errors[name] = _G.tostring(message) end\n"
                    "end\n"
                    "setPhysicsEnabled(true)\n"));
  // The text for nanX stops before the value because the sign that is printed for a NaN differs
  // between platforms.
  const struct {
    const char* name;
    const char* error; // "" when it was built
  } cases[] = {
      {"nanX", "createBox: the x of \"nanX\" is "},
      {"infY", "createBox: the y of \"infY\" is inf;"},
      {"farX", "createBox: the x of \"farX\" is 1e+30;"},
      {"flat", "createBox: the height of \"flat\" is 0;"},
      {"fine", ""},
  };
  for (const auto& c : cases) {
    std::string error = eval(std::string("errors.") + c.name);
    if (*c.error)
      EXPECT_NE(std::string::npos, error.find(c.error)) << c.name << ": " << error;
    else
      EXPECT_EQ("nil", error) << c.name;
  }
  // One body for five calls: a refused create must leave no body behind in the world.
  EXPECT_EQ(1, lua().world()->GetBodyCount());
  // Thirty updates of 1/30 make one second. Gravity is positive in y, so falling raises y above
  // the 2 that the box started from.
  for (int i = 0; i < 30; ++i)
    lua().update(1.f / 30.f);
  EXPECT_TRUE(std::isfinite(std::stof(eval("objects.world.fine.y"))));
  EXPECT_GT(std::stof(eval("objects.world.fine.y")), 2.f) << "it fell";
}

// A process killed at any moment of its saves leaves each file whole: one of
// the versions that it saved.
TEST_F(Levels, AKillDuringASaveLeavesAWholeFile) {
  // Versions of different sizes, the largest some 30 kilobytes.
  const int VERSIONS = 4;
  // The number of blocks grows with v as 5, 20, 80 and 320, and the definition carries v, so no
  // two versions write the same text. settings refers to the same blocks, which makes the per-user
  // file vary in size along with the level.
  auto version = [](int v) {
    return "objects.world = {} for i = 1, " + std::to_string(5 << (2 * v)) +
           " do objects.world['block' .. i] = {name = 'block' .. i, definition = 'v" +
           std::to_string(v) + "', x = i, y = -i, angle = i / 7} end\n"
           "settings = {version = " + std::to_string(v) + ", blocks = objects.world}\n";
  };
  std::vector<std::string> levels, settings;
  // Each version is first saved undisturbed, and its bytes are kept as the reference. The check
  // after a kill compares whole texts, so it relies on a version being written with the same bytes
  // every time.
  for (int v = 0; v < VERSIONS; ++v) {
    ASSERT_EQ("", run(version(v) + "saveLevel('level') saveLuaFile('settings.lua', 'settings', true)"));
    levels.push_back(data.read("level.lua"));
    settings.push_back(user.read("settings.lua"));
    EXPECT_NE(stock(data / "level.lua").find("definition=\"v" + std::to_string(v) + "\""),
              std::string::npos);
  }
  for (int v = 1; v < VERSIONS; ++v)
    ASSERT_NE(levels[v], levels[v - 1]);

  std::vector<bool> seen(VERSIONS, false);
  // The kill lands at a random moment of the saves that follow the child's
  // first ones (a save with its syncs takes some milliseconds); a kill that
  // leaves a temporary cut a file's write short. Kills are counted: a slow
  // machine makes the same kills, more slowly.
  const support::KillPlan plan{20, 300, true, 40000, 2024};
  // The three functions are the save that is repeated, the check made after a kill, and the
  // question whether a temporary was left, which marks a kill that cut a write short.
  support::Kills done = support::killSaves(
      plan,
      [&](int i) {
        // Going round the versions makes each save replace a file of another size, so a partly
        // written file, or a mixture of two, would equal none of the references. The result is
        // true when the script raised no error.
        return run(version(i % VERSIONS) + "saveLevel('level')\n"
                   "saveLuaFile('settings.lua', 'settings', true)").empty();
      },
      [&](int kill) {
        // An ASSERT returns from this function only, which must therefore return void; the test
        // itself goes on. The files are looked up separately because a kill may fall between the
        // two saves, leaving the level one version ahead of the settings.
        auto level = std::find(levels.begin(), levels.end(), data.read("level.lua"));
        ASSERT_NE(level, levels.end()) << "after kill " << kill << " level.lua is no saved version";
        ASSERT_NE(std::find(settings.begin(), settings.end(), user.read("settings.lua")),
                  settings.end())
            << "after kill " << kill << " settings.lua is no saved version";
        // The ASSERT above has ruled out end(), so the distance is a valid index into seen.
        seen[size_t(level - levels.begin())] = true;
      },
      [&] {
        return entriesContaining(data.path(), "level.lua.tmp-") +
                   entriesContaining(user.path(), "settings.lua.tmp-") > 0;
      });
  EXPECT_GE(done.landed, plan.landed) << "of " << done.kills << " kills";
  EXPECT_GE(std::count(seen.begin(), seen.end(), true), 2) << "the saves hardly ran";
  // Temporaries of killed saves may stay beside the files, never in their place,
  // and each save removes those of the saves killed before: the last kill's stays.
  EXPECT_EQ(entriesContaining(data.path(), "level.lua"),
            1 + entriesContaining(data.path(), "level.lua.tmp-"));
  EXPECT_LE(entriesContaining(data.path(), "level.lua.tmp-"), 1);
  EXPECT_LE(entriesContaining(user.path(), "settings.lua.tmp-"), 1);
}

// A full disk.
TEST_F(Levels, ASaveThatTheDiskRefusesRaisesAndKeepsTheOldFile) {
  data.write("level.lua", "old = 1\n");
  user.write("big.lua", "old = 2\n");
  // The text must outgrow the 64 KiB limit below: the 22 characters of definition = "WoodBox"
  // alone make 66000 bytes over 3000 blocks, more than 65536. big is the same table, so both saves
  // hit the limit.
  ASSERT_EQ("", objects("objects.world = {} for i = 1, 3000 do objects.world['block' .. i] = "
                        "{name = 'block' .. i, definition = 'WoodBox', x = i, y = i, angle = 0} "
                        "end big = objects.world"));
  std::string level, file;
  {
    // Inside the block the results are only collected. The checks follow after it, so that their
    // own output is not written while the limit stands.
    support::FileSizeLimit full(64 * 1024);
    level = run("saveLevel('level')");
    file = run("saveLuaFile('big.lua', 'big', true)");
  }

  // The words differ from the "Failed to open" of a missing folder: here the file could be opened,
  // and the writing failed.
  EXPECT_EQ(level.rfind("Failed to write ", 0), 0u) << level;
  EXPECT_NE(level.find(data / "level.lua"), std::string::npos) << level;
  EXPECT_EQ(file.rfind("Failed to write ", 0), 0u) << file;
  EXPECT_EQ(data.read("level.lua"), "old = 1\n");
  EXPECT_EQ(user.read("big.lua"), "old = 2\n");
  // Unlike a killed process, a save that fails still runs to its end, so it has to take its own
  // temporary away.
  EXPECT_EQ(entriesContaining(data.path(), ".tmp"), 0);
  EXPECT_EQ(entriesContaining(user.path(), ".tmp"), 0);
}

} // namespace
