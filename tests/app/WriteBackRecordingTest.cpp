// The frame's write-back into the Lua tables, field by field, against a
// recording: 300 frames of the pyramid of bench/physics_frame.cpp, with and
// without its 48 distance joints. After every frame the tables of
// objects.world and objects.joints are walked in the interpreter's own order
// (which follows the order in which their keys were first written) and every
// value that changed since the frame before is listed, with the key order of
// any table whose keys changed, what the frame reported, and the collision
// functions' call count. The recording keeps the first frame's list as it
// is and, of every other frame, the number of its lines and a 64-bit FNV-1a
// digest of them.
//
// The recordings in app/fixtures were made this way; after a change that is
// meant to alter the results, TREB_RECORD_WRITEBACK=1 writes them anew.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PyramidWorld.h"
#include "lua.h"

namespace {

const int FRAMES = 300;

// Numbers exactly, in hexadecimal.
std::string exact(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

std::string valueText(lua_State* L, int index) {
  switch (lua_type(L, index)) {
  case LUA_TNUMBER:
    return exact(lua_tonumber(L, index));
  case LUA_TBOOLEAN:
    return lua_toboolean(L, index) ? "true" : "false";
  case LUA_TSTRING:
    return std::string("'") + lua_tostring(L, index) + "'";
  default:
    return lua_typename(L, lua_type(L, index));
  }
}

// The fields of each table of a table of tables, in traversal order.
using Fields = std::vector<std::pair<std::string, std::string>>;
using Tables = std::vector<std::pair<std::string, Fields>>;

Tables tablesOf(lua::LuaState& state, const lua::LuaTable& parent, const char* key) {
  lua_State* L = state.lua();
  Tables tables;
  parent.pushValue(key);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    Fields fields;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      fields.emplace_back(lua_tostring(L, -2), valueText(L, -1));
      lua_pop(L, 1);
    }
    tables.emplace_back(lua_tostring(L, -2), fields);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return tables;
}

// What changed in the tables since before (empty at the start).
void listChanges(int frame, const Tables& now, const Tables& before, std::ostream& out) {
  std::map<std::string, const Fields*> old;
  for (const auto& t : before)
    old[t.first] = &t.second;
  for (const auto& t : now) {
    const Fields* was = old.count(t.first) ? old[t.first] : nullptr;
    std::map<std::string, std::string> values;
    bool sameKeys = was && was->size() == t.second.size();
    for (size_t i = 0; was && i < was->size(); ++i) {
      values[(*was)[i].first] = (*was)[i].second;
      sameKeys = sameKeys && (*was)[i].first == t.second[i].first;
    }
    if (!sameKeys) {
      out << frame << ' ' << t.first << " keys";
      for (const auto& f : t.second)
        out << ' ' << f.first;
      out << '\n';
    }
    for (const auto& f : t.second)
      if (!values.count(f.first) || values[f.first] != f.second)
        out << frame << ' ' << t.first << '.' << f.first << ' ' << f.second << '\n';
  }
}

// FNV-1a, 64 bits.
uint64_t digest(const std::string& text, uint64_t hash) {
  for (unsigned char c : text)
    hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The listing of FRAMES frames of the pyramid, one line per change, as the
// recording keeps it.
std::vector<std::string> record(bool joints) {
  pyramid::GameWorld g(joints);
  std::ostringstream out;
  Tables objects, jointTables;
  for (int frame = 0; frame <= FRAMES; ++frame) {
    if (frame > 0) {
      FrameReport r = g.world.advance(PhysicsWorld::STEP);
      out << frame << " report " << r.moving << r.awake << r.movingZeroTolerance;
      for (float rolling : r.rolling)
        out << ' ' << exact(rolling);
      out << " hits " << g.host.getNumber("hits") << '\n';
    }
    Tables o = tablesOf(g.state, g.objects, "world");
    Tables j = tablesOf(g.state, g.objects, "joints");
    listChanges(frame, o, objects, out);
    listChanges(frame, j, jointTables, out);
    objects.swap(o);
    jointTables.swap(j);
  }
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  int frame = 0, count = 0;
  uint64_t hash = 14695981039346656037ull;
  auto endFrame = [&] {
    char text[64];
    std::snprintf(text, sizeof text, "%d lines %d digest %016llx", frame, count,
                  static_cast<unsigned long long>(hash));
    lines.push_back(text);
  };
  for (std::string line; std::getline(in, line);) {
    int f = std::stoi(line);
    if (f != frame) {
      if (frame != 1)
        endFrame();
      frame = f;
      count = 0;
      hash = 14695981039346656037ull;
    }
    if (f == 1) {
      lines.push_back(line);
    } else {
      ++count;
      hash = digest(line + '\n', hash);
    }
  }
  endFrame();
  return lines;
}

struct Recording {
  const char* what;
  bool joints;
  const char* file;
};

void PrintTo(const Recording& r, std::ostream* os) { *os << r.what; }

class WriteBack : public ::testing::TestWithParam<Recording> {};

TEST_P(WriteBack, MatchesTheRecording) {
  const Recording& r = GetParam();
  std::vector<std::string> lines = record(r.joints);
  const std::string path = std::string("app/fixtures/") + r.file;
  if (std::getenv("TREB_RECORD_WRITEBACK")) {
    std::ofstream out(path);
    for (const std::string& line : lines)
      out << line << '\n';
    ASSERT_TRUE(out.good()) << path;
    GTEST_SKIP() << "recorded " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);)
    expected.push_back(line);
  for (size_t i = 0; i < lines.size() && i < expected.size(); ++i)
    ASSERT_EQ(expected[i], lines[i]) << "line " << i + 1 << " of " << path;
  EXPECT_EQ(expected.size(), lines.size());
}

INSTANTIATE_TEST_SUITE_P(Pyramid, WriteBack,
                         ::testing::Values(Recording{"boxes", false, "pyramid_writeback.txt"},
                                           Recording{"joints", true,
                                                     "pyramid_joints_writeback.txt"}),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                           return std::string(info.param.what);
                         });

} // namespace
