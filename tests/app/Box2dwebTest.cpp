// The awake state of static bodies against box2dweb 2.1.0, a JavaScript
// port of the Box2D 2.1 line: each scene runs in the game's world and,
// through app/box2dweb_scene.js, in node with the package, which is fetched
// with npm pack into the build folder on first use and checked against its
// recorded digest at every use (the test is skipped when node, npm or the
// registry cannot be had, and fails when the package is another). The port
// computes in doubles and gives polygons a thinner skin, so bodies settle
// and sleep a few steps apart: the scenes compare the static bodies' flags
// at frames that lie well away from such moments.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FakeScripts.h"
#include "physics/PhysicsWorld.h"
#include "support/TestNames.h"
#include "support/Shell.h"

using apptest::FakeScripts;

namespace {

const char* const PACKAGE = "box2dweb@2.1.0";
const char* const TARBALL = "box2dweb-2.1.0.tgz";
// The tarball's integrity as npm pack and the registry report it: "sha512-"
// and the base64 of its SHA-512 (the same digest sha512sum gives, as hex).
const char* const INTEGRITY =
    "sha512-oM4FlQ9tsV/P9Ytof+EBRZobrPY2Q9QinpCtTPMhTJy0s3iHd3vqWE4Xgkbk6LEpQhQVYkRVH7pxti2eBSs1Vw==";

// The file's integrity in npm's form, from sha512sum; empty when that fails.
std::string integrityOf(const std::string& file) {
  int status = 0;
  const std::string out = support::shellOutput("sha512sum < '" + file + "'", &status, false);
  if (status != 0 || out.size() < 128)
    return std::string();
  std::string bytes;
  for (size_t i = 0; i < 128; i += 2) {
    const std::string pair = out.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return std::string();
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  static const char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text = "sha512-";
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1)
      group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2)
      group |= static_cast<unsigned char>(bytes[i + 2]);
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += left > 1 ? digits[(group >> 6) & 63] : '=';
    text += left > 2 ? digits[group & 63] : '=';
  }
  return text;
}

// The tarball in folder against INTEGRITY: empty when it is the recorded
// one, else what is wrong.
std::string tarballFault(const std::string& folder) {
  const std::string tarball = folder + "/" + TARBALL;
  if (access(tarball.c_str(), R_OK) != 0)
    return tarball + " is missing";
  const std::string found = integrityOf(tarball);
  if (found != INTEGRITY)
    return tarball + " has the integrity " + (found.empty() ? "(sha512sum failed)" : found) +
           ", not the recorded " + INTEGRITY + ": it is not " + PACKAGE;
  return std::string();
}

// What the package's fetch gave: the path of its box2d.js, or why the
// comparison cannot run here (skip), or why the package is not the one
// recorded (failure).
struct Package {
  std::string script;
  std::string skip;
  std::string failure;
};

// npm with its cache in the build folder, not in the home folder.
const std::string NPM = "env npm_config_cache='" TREB_BOX2DWEB_FOLDER ".npm-cache' npm";

// The package in folder, fetched with "<npm> pack <wanted>" when the folder
// is not there yet; the tarball is checked against INTEGRITY before it is
// unpacked, and again with the unpacked box2d.js at each later use.
Package box2dweb(const std::string& folder, const std::string& wanted = PACKAGE,
                 const std::string& npm = NPM) {
  Package package;
  const std::string script = folder + "/package/box2d.js";
  if (access(folder.c_str(), F_OK) == 0) {
    package.failure = tarballFault(folder);
    if (package.failure.empty() &&
        support::shellOutput("cd '" + folder + "' && tar xzOf " + TARBALL +
                             " package/box2d.js | cmp - package/box2d.js && echo same") !=
            "same\n")
      package.failure = script + " is not the one in " + TARBALL;
    if (!package.failure.empty())
      package.failure += " (remove " + folder + " to fetch it again)";
    else
      package.script = script;
    return package;
  }
  int status = 0;
  const std::string node = support::shellOutput("node --version", &status);
  if (status != 0) {
    package.skip = "node cannot be run (scripts/setup installs nodejs and npm): " + node;
    return package;
  }
  // Unpacked beside the folder and renamed into place, so that test
  // processes running at once do not see half a package.
  const std::string part = folder + "." + std::to_string(getpid());
  const std::string out = support::shellOutput("rm -rf '" + part + "' && mkdir -p '" + part +
                                                   "' && cd '" + part + "' && timeout 120 " +
                                                   npm + " pack '" + wanted + "'",
                                               &status);
  if (status != 0) {
    support::shellOutput("rm -rf '" + part + "'");
    package.skip = "npm pack " + wanted +
                   " failed; without npm (scripts/setup installs it) or the registry the "
                   "comparison cannot run: " +
                   out;
    return package;
  }
  package.failure = tarballFault(part);
  if (package.failure.empty() &&
      support::shellOutput("cd '" + part + "' && tar xzf " + TARBALL + " && { mv -T '" + part +
                               "' '" + folder + "' 2>/dev/null || rm -rf '" + part +
                               "'; } && echo done") != "done\n")
    package.failure = "cannot unpack " + part + "/" + TARBALL;
  support::shellOutput("rm -rf '" + part + "'");
  if (package.failure.empty())
    package.script = script;
  return package;
}

// A scene in the commands of box2dweb_scene.js. "check <frame> <name>..."
// lines name the static bodies compared after that frame's step; "asleep
// <from> <to> <name>..." compares the number of frames in that range after
// which each was asleep.
struct Scene {
  const char* what;
  const char* text;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.what; }

// "<frame> <name>" to its awake flag.
using Flags = std::map<std::string, bool>;

std::string key(int frame, const std::string& name) { return std::to_string(frame) + " " + name; }

// The scene in the game's world.
Flags runHere(const std::string& text) {
  FakeScripts scripts;
  PhysicsWorld world(&scripts, nullptr);
  world.setClock([] { return int64_t(0); });
  std::vector<std::pair<int, std::string>> later;
  std::vector<std::string> names;
  int frames = 0;
  auto run = [&](const std::string& line) {
    std::istringstream in(line);
    std::string command, name;
    in >> command >> name;
    float x = 0, y = 0, a = 0, b = 0, density = 0;
    auto made = [&] {
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
      return ObjectDef{name.c_str(), "", x, y, density, 0.5f, 0.f, true, false, 0.f};
    };
    if (command == "box") {
      in >> x >> y >> a >> b >> density;
      world.createBox(made(), a, b);
    } else if (command == "circle") {
      in >> x >> y >> a >> density;
      world.createCircle(made(), a);
    } else if (command == "joint") {
      std::string end1, end2;
      in >> end1 >> end2;
      world.createJoint(name.c_str(), end1.c_str(), end2.c_str(), 1.f, 0, nullptr);
    } else if (command == "frames") {
      frames = std::stoi(name);
    } else if (command == "remove") {
      world.removeObject(name.c_str());
      names.erase(std::find(names.begin(), names.end(), name));
    } else if (command == "static") {
      world.setObjectParameter(world.require("test", name.c_str()), 2, 0.f);
    } else if (command == "unjoint") {
      world.destroyJoint(name.c_str());
    } else if (command == "move") {
      in >> x >> y;
      world.setPosition(world.require("test", name.c_str()), x, y);
    } else if (command == "wake" || command == "sleep") {
      world.setSleeping(world.require("test", name.c_str()), command == "sleep");
    } else if (command == "velocity") {
      in >> x >> y;
      world.setVelocity(name.c_str(), math::float2(x, y));
    } else if (command != "check" && command != "asleep") {
      ADD_FAILURE() << "unknown command " << command;
    }
  };
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "at ") == 0) {
      size_t end = line.find(' ', 3);
      later.emplace_back(std::stoi(line.substr(3, end - 3)), line.substr(end + 1));
    } else if (!line.empty()) {
      run(line);
    }
  }
  Flags flags;
  for (int frame = 1; frame <= frames; ++frame) {
    for (const auto& l : later)
      if (l.first == frame)
        run(l.second);
    world.advance(PhysicsWorld::STEP);
    for (const std::string& name : names)
      flags[key(frame, name)] = world.awake(*world.find(name.c_str()));
  }
  return flags;
}

// The scene in box2dweb.
Flags runThere(const std::string& script, const std::string& text, std::string& error) {
  const std::string file = std::string(TREB_BOX2DWEB_FOLDER) + ".scene." + std::to_string(getpid());
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
    error = "cannot write " + file;
    return Flags();
  }
  int status = 0;
  std::string out = support::shellOutput(
      "node app/box2dweb_scene.js '" + script + "' < '" + file + "'", &status, false);
  std::remove(file.c_str());
  if (status != 0)
    error = "node failed: " + out;
  Flags flags;
  std::istringstream in(out);
  int frame, awake;
  std::string name;
  while (in >> frame >> name >> awake)
    flags[key(frame, name)] = awake != 0;
  return flags;
}

// The flags of one body, frame by frame from 1.
std::string series(Flags& flags, const std::string& name) {
  std::string s;
  for (int frame = 1; flags.count(key(frame, name)); ++frame)
    s += flags[key(frame, name)] ? '1' : '0';
  return s;
}

class Box2dweb : public ::testing::TestWithParam<Scene> {};

TEST_P(Box2dweb, StaticBodiesAwakeAsThere) {
  const Package package = box2dweb(TREB_BOX2DWEB_FOLDER);
  ASSERT_TRUE(package.failure.empty()) << package.failure;
  if (package.script.empty())
    GTEST_SKIP() << package.skip;
  const std::string& script = package.script;
  const std::string text = GetParam().text;
  std::string error;
  Flags there = runThere(script, text, error);
  ASSERT_TRUE(error.empty()) << error;
  Flags here = runHere(text);
  std::istringstream lines(text);
  int checks = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string command, name;
    int frame;
    int to = 0;
    if (!(in >> command >> frame) || (command != "check" && !(command == "asleep" && in >> to)))
      continue;
    while (in >> name) {
      const std::string now = series(here, name), then = series(there, name);
      ASSERT_GE(std::min(now.size(), then.size()), static_cast<size_t>(std::max(frame, to))) << name;
      std::string what;
      bool same;
      if (command == "check") {
        what = "after frame " + std::to_string(frame) + ", " + name + " awake";
        same = now[frame - 1] == then[frame - 1];
      } else {
        what = "frames " + std::to_string(frame) + " to " + std::to_string(to) + ", " + name +
               " asleep";
        same = std::count(now.begin() + frame - 1, now.begin() + to, '0') ==
               std::count(then.begin() + frame - 1, then.begin() + to, '0');
      }
      EXPECT_TRUE(same) << what << " unlike box2dweb; awake frame by frame from 1:\n"
                        << "here:  " << now << "\nthere: " << then;
      ++checks;
    }
  }
  EXPECT_GT(checks, 0);
}

// The fetch and the check of the package, from folders made for each case:
// a package other than the recorded one fails, whether it was cached or
// fetched; a registry that cannot be reached skips.
TEST(Box2dwebPackage, AnotherPackageFailsAndNoRegistrySkips) {
  enum Outcome { SCRIPT, SKIP, FAILURE };
  struct Case {
    const char* what;
    const char* make; // shell commands run in the case's folder
    bool needsPackage; // the recorded package, in folder "recorded"
    const char* wanted; // what npm packs, when not PACKAGE
    bool registry;     // false: npm's registry is one that cannot be reached
    Outcome outcome;
  };
  const Case cases[] = {
      {"the recorded package, cached", "cp -r recorded box2dweb", true, nullptr, true, SCRIPT},
      {"a cached tarball that is another",
       "mkdir -p box2dweb/package && echo other > box2dweb/box2dweb-2.1.0.tgz && "
       "echo '//' > box2dweb/package/box2d.js",
       false, nullptr, true, FAILURE},
      {"a cached tarball that is missing",
       "mkdir -p box2dweb/package && echo '//' > box2dweb/package/box2d.js", false, nullptr, true,
       FAILURE},
      {"a cached box2d.js changed after unpacking",
       "cp -r recorded box2dweb && echo '//' >> box2dweb/package/box2d.js", true, nullptr, true,
       FAILURE},
      {"npm pack bringing another package of the same name and version",
       "mkdir other && echo '{\"name\": \"box2dweb\", \"version\": \"2.1.0\"}' > "
       "other/package.json && echo 'module.exports = {};' > other/box2d.js",
       false, "other", true, FAILURE},
      {"a registry that cannot be reached", "true", false, nullptr, false, SKIP},
  };
  const Package recorded = box2dweb(TREB_BOX2DWEB_FOLDER);
  ASSERT_TRUE(recorded.failure.empty()) << recorded.failure;
  const std::string work = std::string(TREB_BOX2DWEB_FOLDER) + ".cases." + std::to_string(getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPackage && recorded.script.empty()) {
      std::printf("without the package, not tried: %s (%s)\n", c.what, recorded.skip.c_str());
      continue;
    }
    int status = 0;
    const std::string out = support::shellOutput(
        "rm -rf '" + work + "' && mkdir -p '" + work + "' && cd '" + work + "' && " +
            (c.needsPackage ? "cp -r '" + std::string(TREB_BOX2DWEB_FOLDER) + "' recorded && "
                            : std::string()) +
            c.make,
        &status);
    ASSERT_EQ(status, 0) << out;
    const std::string wanted = c.wanted ? work + "/" + c.wanted : std::string(PACKAGE);
    // No registry listens on the discard port; the empty cache has nothing.
    const std::string npm = c.registry ? NPM
                                       : "env npm_config_registry=http://127.0.0.1:9/ "
                                    "npm_config_fetch_retries=0 npm_config_cache='" +
                                        work + "/cache' npm";
    const Package got = box2dweb(work + "/box2dweb", wanted, npm);
    if (c.outcome == FAILURE && !got.skip.empty()) {
      std::printf("npm cannot be run, not tried: %s (%s)\n", c.what, got.skip.c_str());
      continue;
    }
    EXPECT_EQ(got.script.empty(), c.outcome != SCRIPT) << got.skip << got.failure;
    EXPECT_EQ(got.skip.empty(), c.outcome != SKIP) << got.script << got.failure;
    EXPECT_EQ(got.failure.empty(), c.outcome != FAILURE) << got.script << got.skip;
  }
  support::shellOutput("rm -rf '" + work + "'");
}

// A ground with a box resting on it, asleep from about frame 10, and a post
// that nothing touches, awake throughout.
#define SLEEPING_GROUND                                                                            \
  "box ground 0 1 20 1 0\n"                                                                        \
  "box box 0 -0.15 1 1 1\n"                                                                        \
  "box post -50 1 1 1 0\n"                                                                         \
  "check 40 ground post\n"

INSTANTIATE_TEST_SUITE_P(
    Scenes, Box2dweb,
    ::testing::Values(
        Scene{"a box removed", SLEEPING_GROUND "frames 90\n"
                                               "at 60 remove box\n"
                                               "check 60 ground\n"
                                               "check 90 ground post\n"},
        Scene{"a box made static", SLEEPING_GROUND "frames 90\n"
                                                   "at 60 static box\n"
                                                   "check 60 ground box\n"
                                                   "check 90 ground box post\n"},
        Scene{"a box moved off the ground", SLEEPING_GROUND "frames 90\n"
                                                            "at 60 move box 30 -5\n"
                                                            "at 60 wake box\n"
                                                            "check 60 ground\n"
                                                            "check 90 ground\n"},
        Scene{"a ball landing on a stack", SLEEPING_GROUND "box top 0 -1.3 1 1 1\n"
                                                           "frames 120\n"
                                                           "at 50 circle ball 0 -3 0.25 1\n"
                                                           "check 55 ground\n"
                                                           "check 62 ground\n"
                                                           "check 64 ground\n"
                                                           "check 120 ground\n"},
        Scene{"a box dropped beside one asleep", SLEEPING_GROUND "frames 150\n"
                                                                 "at 30 box drop 8 -5 1 1 1\n"
                                                                 "check 45 ground\n"
                                                                 "check 56 ground\n"
                                                                 "check 150 ground\n"},
        Scene{"a joint destroyed", "box anchor 0 -5 1 1 0\n"
                                   "box bob 0 -3 1 1 1\n"
                                   "joint j anchor bob\n"
                                   "frames 180\n"
                                   "check 20 anchor\n"
                                   "check 140 anchor\n"
                                   "at 150 unjoint j\n"
                                   "check 150 anchor\n"
                                   "check 180 anchor\n"},
        // The ground asleep for the step in which the island solved last
        // falls asleep, the ball's island awake: the list is newest first.
        Scene{"a box coming to rest beside a rolling ball",
              "box ground 0 1 40 1 0\n"
              "box box -15 -0.15 1 1 1\n"
              "circle ball -5 -0.06 0.5 1\n"
              "frames 40\n"
              "at 1 velocity ball 3 0\n"
              "asleep 1 40 ground\n"},
        Scene{"a ball rolling beside a box coming to rest",
              "box ground 0 1 40 1 0\n"
              "circle ball -5 -0.06 0.5 1\n"
              "box box -15 -0.15 1 1 1\n"
              "frames 40\n"
              "at 1 velocity ball 3 0\n"
              "asleep 1 40 ground\n"},
        Scene{"a ground put to sleep", SLEEPING_GROUND "frames 60\n"
                                                       "at 20 wake ground\n"
                                                       "at 30 sleep post\n"
                                                       "check 20 ground\n"
                                                       "check 30 post\n"
                                                       "check 60 ground post\n"}),
    support::NamedByWhat());

} // namespace
