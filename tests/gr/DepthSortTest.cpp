// Triangle depth sort: orders against the Python model beside this file, the
// scratch block, the box centre, refusals of bad arguments, and what render
// sends to OpenGL after a sort.
#include "gr/DIPrimitive.h"
#include "gr/GraphicsException.h"
#include "gr/Shader.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/Window.h"
#include "support/Python.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace gr;

namespace {

typedef VertexFormat VF;
// The three vertex indices of one triangle in stored order. Comparison is element by element, so a
// sort that turned (0, 1, 2) into (1, 2, 0) would count as having changed the triangle.
typedef std::array<int, 3> Triple;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The indices of every upload to the element buffer and of every indexed draw.
std::vector<uint16_t> elementUpload;
// One list for each draw call, so the tests can count draws as well as read their indices.
std::vector<std::vector<int>> drawnIndices;
// Each element upload replaces the one before, so only the latest is kept. The size is in bytes
// and is halved for 16-bit indices. A null data pointer, which in OpenGL reserves storage without
// filling it, leaves zeros.
void GLAPIENTRY captureBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
  if (target != GL_ELEMENT_ARRAY_BUFFER)
    return;
  elementUpload.assign(size_t(size) / 2, 0);
  if (data)
    std::memcpy(elementUpload.data(), data, size_t(size) / 2 * 2);
}
// Resolves the index pointer as OpenGL does. With an element buffer bound it is a byte offset, so
// offset 6 starts at index 3 of the captured upload; with none bound it is a client memory
// address. An index past the end of the upload is recorded as -1, which no expected order
// contains. The type argument is ignored, so 16-bit indices are assumed.
void GLAPIENTRY captureDrawElements(GLenum, GLsizei count, GLenum, const void* indices) {
  std::vector<int> drawn;
  if (stateCache().elementArrayBuffer != 0) {
    size_t first = reinterpret_cast<uintptr_t>(indices) / 2;
    for (GLsizei i = 0; i < count; ++i)
      drawn.push_back(first + i < elementUpload.size() ? elementUpload[first + i] : -1);
  } else {
    const uint16_t* p = static_cast<const uint16_t*>(indices);
    for (GLsizei i = 0; i < count; ++i)
      drawn.push_back(p[i]);
  }
  drawnIndices.push_back(drawn);
}

// A context on a fake 320 x 240 window; OpenGL calls recorded, not
// forwarded, except that element uploads and indexed draws are captured.
class DepthSortTest : public grtest::RecordedContextTest {
protected:
  DepthSortTest() : RecordedContextTest(320, 240) {}
  // Replaces two entries of the OpenGL function table with the capture functions. The captured
  // lists are globals shared by the tests, so they are emptied here to keep one test's draws out
  // of the next.
  void prepare() override {
    nameBuffers();
    gl1::gl.BufferData = &captureBufferData;
    gl1::gl.DrawElements = &captureDrawElements;
    elementUpload.clear();
    drawnIndices.clear();
  }

  lang::Ptr<Primitive> make(const VF& format, int vertices, int indices,
                            int usage = Primitive::USAGE_CLIENT) {
    return context->createPrimitive(Primitive::PRIM_TRI, format, vertices, indices, usage);
  }
};

// The cast is unchecked, so it may be used only on primitives whose real type derives from
// DIPrimitive. It gives the tests access to the sorting steps that the Primitive interface is not
// used for here.
DIPrimitive& di(const lang::Ptr<Primitive>& p) { return *static_cast<DIPrimitive*>(p.get()); }

// A skinned format takes weights and bone indices together, four 32-bit floats each, because the
// tests fill both for every vertex.
VF positionFormat(VF::DataFormat position, bool skinned = false) {
  VF f;
  f.setDataFormat(VF::DT_POSITION, position);
  if (skinned) {
    f.setDataFormat(VF::DT_BONEWEIGHTS, VF::DF_V4_32);
    f.setDataFormat(VF::DT_BONEINDICES, VF::DF_V4_32);
  }
  return f;
}

// Writes indices as they are, also ones that name no vertex.
void writeIndices(Primitive& p, const std::vector<int>& indices) {
  uint16_t* stream;
  int stride;
  p.getIndexStream(&stream, &stride);
  for (size_t i = 0; i < indices.size(); ++i)
    stream[i] = uint16_t(indices[i]);
}

std::vector<int> indicesOf(Primitive& p) {
  std::vector<int> out(size_t(p.getIndexCount()));
  p.getIndices(0, out.data(), int(out.size()));
  return out;
}

std::vector<Triple> triplesOf(const std::vector<int>& indices) {
  std::vector<Triple> out;
  // An incomplete triangle at the end is left out: 10 indices give three triples and the tenth is
  // ignored.
  for (size_t k = 0; k + 3 <= indices.size(); k += 3)
    out.push_back({indices[k], indices[k + 1], indices[k + 2]});
  return out;
}

// The triangle numbers of drawn triples among the original ones (all
// different); -1 for a triple that is not one of them.
std::vector<int> orderOf(const std::vector<int>& drawn, const std::vector<int>& original) {
  std::vector<Triple> from = triplesOf(original);
  std::vector<int> order;
  for (const Triple& t : triplesOf(drawn)) {
    auto at = std::find(from.begin(), from.end(), t);
    order.push_back(at == from.end() ? -1 : int(at - from.begin()));
  }
  return order;
}

// A mesh as its vertices read back (four floats each) and its raw indices.
struct Mesh {
  std::vector<math::float4> positions;
  std::vector<int> indices;
  std::vector<math::float4> weights; // empty: no bone weights
  std::vector<math::float4> boneIndices;
};

// Nine significant digits are enough to restore a 32-bit float exactly, so the model computes with
// the same values as the sort. NaN and Infinity are not standard JSON, but they are the spellings
// Python's json module reads.
std::string json(float v) {
  if (std::isnan(v))
    return "NaN";
  if (std::isinf(v))
    return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}
std::string json(const math::float4& v) {
  return "[" + json(v.x) + "," + json(v.y) + "," + json(v.z) + "," + json(v.w) + "]";
}
// Writes the 16 elements in storage order, not by row and column, so the reader has to use the
// same layout as float4x4.
std::string json(const math::float4x4& m) {
  std::string s = "[";
  for (int i = 0; i < 16; ++i)
    s += (i ? "," : "") + json(m.m[i]);
  return s + "]";
}
// Must stay below the json overloads for vectors and matrices. Their argument types live in
// namespace math, so an overload in this unnamed namespace declared after the template would not
// be found when it is instantiated.
template <class T> std::string jsonList(const std::vector<T>& items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i)
    s += (i ? "," : "") + json(items[i]);
  return s + "]";
}
std::string jsonInts(const std::vector<int>& items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i)
    s += (i ? "," : "") + std::to_string(items[i]);
  return s + "]";
}

// Builds one JSON object on a single line. Missing weights and bone indices are sent as null,
// while missing bones are an empty list, so "weights but no bone matrices" stays distinct from
// "not skinned".
std::string request(int mode, const Mesh& mesh, const math::float4& camera,
                    const math::float4x4& world, const std::vector<math::float4x4>& bones) {
  return "{\"mode\":" + std::to_string(mode) + ",\"positions\":" + jsonList(mesh.positions) +
         ",\"indices\":" + jsonInts(mesh.indices) + ",\"reference\":" + json(camera) +
         ",\"matrix\":" + json(world) + ",\"bones\":" + jsonList(bones) +
         ",\"weights\":" + (mesh.weights.empty() ? "null" : jsonList(mesh.weights)) +
         ",\"boneIndices\":" + (mesh.boneIndices.empty() ? "null" : jsonList(mesh.boneIndices)) +
         "}";
}

// Passes the script path and then one argument for each request, so a single call serves all
// cases. The inline program drops its own first argument, which makes the script path sys.argv[0]
// and the requests the arguments after it, as if the script had been started directly.
std::vector<std::string> modelLines(const std::vector<std::string>& requests) {
  std::vector<std::string> args{support::testsDir("gr") + "depth_sort_model.py"};
  args.insert(args.end(), requests.begin(), requests.end());
  return support::pythonLines("import runpy, sys; sys.argv = sys.argv[1:]; "
                              "runpy.run_path(sys.argv[0], run_name=\"__main__\")",
                              args);
}

// Model groups "a b|c|d e" as lists of triangle numbers.
std::vector<std::vector<int>> groupsOf(const std::string& line) {
  std::vector<std::vector<int>> groups(1);
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    size_t bar;
    // Splitting at spaces leaves bars inside words, possibly several. For "1|0|2" the loop stores
    // 1, opens a group, stores 0, opens another, and leaves 2 for the code after it.
    while ((bar = word.find('|')) != std::string::npos) {
      // A bar at the start of a word closes the group without a number before it; std::stoi would
      // throw on the empty text.
      if (bar > 0)
        groups.back().push_back(std::stoi(word.substr(0, bar)));
      groups.emplace_back();
      word = word.substr(bar + 1);
    }
    if (!word.empty())
      groups.back().push_back(std::stoi(word));
  }
  // An empty line means no triangles, so the group opened at the start is removed.
  if (groups.size() == 1 && groups[0].empty())
    groups.clear();
  return groups;
}

// Checks sorted indices against the model's groups: group by group the same
// triples in any order; indices after the last triangle stay.
void expectModelOrder(const std::vector<int>& sorted, const Mesh& mesh, const std::string& line) {
  ASSERT_EQ(sorted.size(), mesh.indices.size());
  // Rounds down to whole triangles: 122 indices give 120 sorted ones and two that must stay in
  // place.
  size_t used = mesh.indices.size() / 3 * 3;
  for (size_t i = used; i < sorted.size(); ++i)
    EXPECT_EQ(sorted[i], mesh.indices[i]) << "trailing index " << i;
  std::vector<Triple> before = triplesOf(mesh.indices);
  std::vector<Triple> after = triplesOf(sorted);
  size_t at = 0;
  for (const std::vector<int>& group : groupsOf(line)) {
    // Guards the iterator range below, which would run past the end if the model listed more
    // triangles than the mesh has.
    ASSERT_LE(at + group.size(), after.size());
    auto from = after.begin() + long(at);
    std::vector<Triple> want, got(from, from + long(group.size()));
    for (int k : group)
      want.push_back(before[size_t(k)]);
    // Sorting both sides compares them as multisets, so a triangle that occurs twice in the mesh
    // must also occur twice in the result.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "triangles " << at << " to " << at + group.size() - 1;
    at += group.size();
  }
  // Catches a model line that names too few triangles; without it the remaining ones would go
  // unchecked.
  EXPECT_EQ(at, after.size());
}

} // namespace

// Works in two passes. The first builds a random mesh for each case, sorts it and keeps the result
// with a JSON request. The second runs the model once on all requests and compares line by line,
// which avoids a Python start for each case.
TEST_F(DepthSortTest, OrdersMatchTheModel) {
  enum World { IDENTITY, RIGID, PROJECTIVE };
  const struct {
    const char* name;
    int mode;
    VF::DataFormat positions;
    int vertices, triangles, trailing;
    World world;
    bool skinned;
    int bones;
    bool badIndices; // some indices name no vertex
    bool coarse;     // coordinates 0 or 1 only: many equal distances
    bool nan;        // some coordinates are not numbers
  } cases[] = {
      {"farthest, rigid world", 1, VF::DF_V3_32, 30, 40, 0, RIGID, false, 0, false, false, false},
      {"nearest, rigid world", 2, VF::DF_V3_32, 30, 40, 0, RIGID, false, 0, false, false, false},
      {"farthest, projective world", 1, VF::DF_V4_32, 30, 40, 0, PROJECTIVE, false, 0, false,
       false, false},
      {"nearest, 16-bit positions", 2, VF::DF_V3_16, 25, 30, 2, RIGID, false, 0, false, false,
       false},
      {"nearest centre ignores the world", 3, VF::DF_V3_32, 30, 40, 1, PROJECTIVE, false, 0, false,
       false, false},
      {"farthest from centre, w given", 4, VF::DF_V4_32, 30, 40, 0, RIGID, false, 0, false, false,
       false},
      {"centre ignores bones", 3, VF::DF_V3_32, 20, 25, 0, RIGID, true, 4, false, false, false},
      {"skinned farthest", 1, VF::DF_V3_32, 30, 40, 0, PROJECTIVE, true, 4, false, false, false},
      {"skinned nearest, bad bone indices", 2, VF::DF_V4_32, 30, 40, 2, RIGID, true, 3, false,
       false, false},
      {"weights without bone matrices", 2, VF::DF_V3_32, 20, 25, 0, RIGID, true, 0, false, false,
       false},
      {"indices naming no vertex", 1, VF::DF_V3_32, 12, 30, 0, RIGID, false, 0, true, false,
       false},
      {"skinned, indices naming no vertex", 2, VF::DF_V3_32, 12, 30, 0, RIGID, true, 2, true,
       false, false},
      {"many equal distances, nearest", 2, VF::DF_V3_32, 8, 60, 0, IDENTITY, false, 0, false,
       true, false},
      {"many equal distances, farthest from centre", 4, VF::DF_V3_32, 8, 60, 1, IDENTITY, false, 0,
       false, true, false},
      {"not a number, farthest", 1, VF::DF_V3_32, 20, 30, 0, RIGID, false, 0, false, false, true},
      {"not a number, nearest centre", 3, VF::DF_V3_32, 20, 30, 0, RIGID, false, 0, false, false,
       true},
      {"one triangle", 2, VF::DF_V3_32, 3, 1, 2, RIGID, false, 0, false, false, false},
  };
  std::vector<std::string> requests;
  std::vector<Mesh> meshes;
  std::vector<std::vector<int>> results;
  // Shared by all cases on purpose, so later sorts run on a block that still has the size and
  // contents of an earlier one.
  lang::Array<char> scratch;
  unsigned seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own generator seeded by its position in the table, so the number of values
    // one case draws does not affect the others. Inserting a case gives new data to those after
    // it.
    std::mt19937 rng(seed++);
    // Coarse cases use 0 or 1, 16-bit positions use whole numbers from -100 to 100, and the rest
    // use -10 to 10 in steps of 0.01.
    auto coordinate = [&]() -> float {
      if (c.coarse)
        return float(rng() % 2);
      if (c.positions == VF::DF_V3_16)
        return float(int(rng() % 201) - 100);
      return float(int(rng() % 2001) - 1000) / 100.f;
    };
    Mesh mesh;
    for (int v = 0; v < c.vertices; ++v) {
      math::float4 p(coordinate(), coordinate(), coordinate(), 0.f);
      if (c.positions == VF::DF_V4_32)
        p.w = coordinate();
      // Hits vertices 3, 10 and 17 of 20, and only their y, so triangles with and without such a
      // vertex are mixed in one mesh.
      if (c.nan && v % 7 == 3)
        p.y = kNaN;
      mesh.positions.push_back(p);
    }
    for (int i = 0; i < 3 * c.triangles + c.trailing; ++i) {
      int v = int(rng() % unsigned(c.vertices));
      // About a quarter of the indices name no vertex. Half of those lie just past the end, 12 to
      // 111 for 12 vertices, and the other half are 65535, the largest 16-bit value.
      if (c.badIndices && rng() % 4 == 0)
        v = rng() % 2 ? c.vertices + int(rng() % 100) : 65535;
      mesh.indices.push_back(v);
    }
    std::vector<math::float4x4> bones;
    if (c.skinned) {
      for (int v = 0; v < c.vertices; ++v) {
        // The first two weights add up to 1 and the last two are zero, so at most two of the four
        // bone slots contribute to a vertex.
        float w = float(rng() % 101) / 100.f;
        mesh.weights.push_back(math::float4(w, 1.f - w, 0.f, 0.f));
        // Bone numbers from -2 to bones + 1, some with a fraction.
        auto bone = [&]() {
          // With 3 bones, whole runs from -2 to 4, so negative numbers and numbers at or past the
          // bone count both occur. With no bones, every number lacks a matrix.
          float whole = float(int(rng() % unsigned(c.bones + 4)) - 2);
          return whole + .5f * float(rng() % 2);
        };
        mesh.boneIndices.push_back(math::float4(bone(), bone(), bone(), bone()));
      }
      for (int b = 0; b < c.bones; ++b) {
        math::float4x4 m;
        // All 16 elements are random from -2 to 2, including the bottom row, so a bone can change
        // w as well as move the point.
        for (float& e : m.m)
          e = float(int(rng() % 401) - 200) / 100.f;
        bones.push_back(m);
      }
    }
    math::float4x4 world;
    world.setIdentity();
    // A turn of 0.3 radians about z followed by a shift of (3, -2, 5).
    if (c.world != IDENTITY) {
      float a = .3f;
      world(0, 0) = std::cos(a);
      world(0, 1) = -std::sin(a);
      world(1, 0) = std::sin(a);
      world(1, 1) = std::cos(a);
      world(0, 3) = 3.f;
      world(1, 3) = -2.f;
      world(2, 3) = 5.f;
    }
    // Fills the bottom row so that w depends on the vertex. For a position with w of 1, (10, 0, 0)
    // gets w = 0.1 * 10 + 1 = 2, where a rigid world would leave 1.
    if (c.world == PROJECTIVE) {
      world(3, 0) = .1f;
      world(3, 1) = .2f;
      world(3, 2) = -.1f;
    }
    // The camera's own w plays no part.
    math::float4 camera(coordinate(), coordinate(), coordinate(), 7.f);

    lang::Ptr<Primitive> p =
        make(positionFormat(c.positions, c.skinned), c.vertices, int(mesh.indices.size()));
    p->setPositions(0, mesh.positions.data(), c.vertices);
    if (c.skinned) {
      p->setBoneWeights(0, mesh.weights.data(), c.vertices);
      p->setBoneIndices(0, mesh.boneIndices.data(), c.vertices);
    }
    writeIndices(*p, mesh.indices);
    // What the vertices hold (a V3 format drops w).
    p->getPositions(0, mesh.positions.data(), c.vertices);
    lang::Array<math::float4x4> boneArray;
    for (const math::float4x4& m : bones)
      boneArray.add(m);
    // Called directly, without a shader or a draw, so the case controls each argument. The indices
    // are sorted in place and read back on the next line.
    di(p).sortTriangles(c.mode, scratch, camera, world, boneArray);
    results.push_back(indicesOf(*p));
    requests.push_back(request(c.mode, mesh, camera, world, bones));
    meshes.push_back(mesh);
  }
  std::vector<std::string> lines = modelLines(requests);
  // A missing line would otherwise pair results with the wrong answers or skip cases, so a short
  // reply ends the test.
  ASSERT_EQ(lines.size(), requests.size()) << "python3 could not run the depth sort model";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    expectModelOrder(results[i], meshes[i], lines[i]);
  }
}

TEST_F(DepthSortTest, RenderDrawsTheSortedIndicesAndKeepsThem) {
  // Three point-like triangles on the z axis at 1, 5 and 3 from the origin.
  const std::vector<math::float4> points = {{0, 0, 1, 0}, {0, 0, 5, 0}, {0, 0, 3, 0}};
  // Each triangle repeats one vertex, so its centroid is that vertex and its distance is easy to
  // read. The three triples differ, which orderOf needs.
  const std::vector<int> indices = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  enum Move { NONE, WORLD_BACK, BONE_BACK };
  // The order lists original triangle numbers in drawing order. From the origin the squared
  // distances are 1, 25 and 9, so mode 1, farthest first, gives 1, 2, 0 and mode 2, nearest first,
  // gives 0, 2, 1.
  const struct {
    int usage, mode;
    Move move; // translates the mesh by -10 along z, by the world or by a bone
    std::vector<int> order;
  } cases[] = {
      {Primitive::USAGE_CLIENT, 1, NONE, {1, 2, 0}},
      {Primitive::USAGE_CLIENT, 2, NONE, {0, 2, 1}},
      {Primitive::USAGE_STATIC, 1, NONE, {1, 2, 0}},
      {Primitive::USAGE_STATIC, 2, NONE, {0, 2, 1}},
      // At -9, -5 and -7 the farthest is the first.
      {Primitive::USAGE_CLIENT, 1, WORLD_BACK, {0, 2, 1}},
      {Primitive::USAGE_STATIC, 2, WORLD_BACK, {1, 2, 0}},
      {Primitive::USAGE_CLIENT, 1, BONE_BACK, {0, 2, 1}},
      {Primitive::USAGE_STATIC, 2, BONE_BACK, {1, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("usage " + std::to_string(c.usage) + " mode " + std::to_string(c.mode) +
                 " move " + std::to_string(c.move));
    bool skinned = c.move == BONE_BACK;
    lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V3_32, skinned), 3, 9, c.usage);
    p->lock(Primitive::LOCK_WRITE);
    p->setPositions(0, points.data(), 3);
    p->setIndices(0, indices.data(), 9);
    if (skinned) {
      // All the weight goes to bone 0, so that one matrix moves the whole mesh, just as the world
      // matrix does in the other moved cases.
      const math::float4 weight(1, 0, 0, 0), bone(0, 0, 0, 0);
      for (int v = 0; v < 3; ++v) {
        p->setBoneWeights(v, &weight, 1);
        p->setBoneIndices(v, &bone, 1);
      }
      math::float4x4 back;
      back.setIdentity();
      // Element 14 is the z translation, matching world(2, 3) in the case that moves the world.
      back.m[14] = -10.f;
      context->boneMatrices().add(back);
    }
    p->unlock();
    lang::Ptr<Shader> s = context->createShader("sprite-alpha", 0);
    s->setSortMode(c.mode);
    s->setVector(Shader::PARAM_CAMERAP, math::float4(0, 0, 0, 1));
    math::float4x4 world;
    world.setIdentity();
    if (c.move == WORLD_BACK)
      world(2, 3) = -10.f;
    s->setMatrix(Shader::PARAM_WORLDTM, world);
    p->setShader(s);
    // Only the draws are cleared. The captured upload has to stay, because a draw from an element
    // buffer looks its indices up there.
    drawnIndices.clear();
    p->render();
    // Sorting stops; the next draw starts from the order left behind.
    s->setSortMode(0);
    p->render();
    // The bone list belongs to the context, which all cases share. It is emptied before the
    // assertion, so the next case's matrix becomes bone 0 again.
    context->boneMatrices().clear();
    ASSERT_EQ(drawnIndices.size(), 2u);
    // The three checks cover the sorted draw, the unsorted draw after it, and the indices stored
    // in the primitive. The second would fail if sorting changed only a temporary copy for the
    // first draw.
    EXPECT_EQ(orderOf(drawnIndices[0], indices), c.order);
    EXPECT_EQ(orderOf(drawnIndices[1], indices), c.order);
    EXPECT_EQ(orderOf(indicesOf(*p), indices), c.order);
  }
}

TEST_F(DepthSortTest, CentreModesMeasureInModelSpace) {
  // The box spans (0, 0, 0) to (10, 10, 10); the centroids lie 1, 4 and 2
  // above its centre (5, 5, 5).
  const std::vector<math::float4> points = {
      {0, 0, 0, 0}, {10, 10, 10, 0}, {5, 5, 8, 0}, {5, 5, 9, 0}, {5, 5, 7, 0}};
  const std::vector<int> indices = {0, 1, 2, 3, 3, 3, 4, 4, 4};
  const struct {
    int mode;
    std::vector<int> order;
  } cases[] = {{3, {0, 2, 1}}, {4, {1, 2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V3_32), 5, 9);
    p->setPositions(0, points.data(), 5);
    p->setIndices(0, indices.data(), 9);
    lang::Ptr<Shader> s = context->createShader("sprite-alpha", 0);
    s->setSortMode(c.mode);
    // Neither the camera nor the world matters here.
    s->setVector(Shader::PARAM_CAMERAP, math::float4(5, 5, 100, 1));
    math::float4x4 world;
    world.setIdentity();
    world(0, 0) = -3.f;
    world(2, 3) = 50.f;
    s->setMatrix(Shader::PARAM_WORLDTM, world);
    p->setShader(s);
    drawnIndices.clear();
    p->render();
    s->setSortMode(0);
    ASSERT_EQ(drawnIndices.size(), 1u);
    EXPECT_EQ(orderOf(drawnIndices[0], indices), c.order);
  }
}

TEST_F(DepthSortTest, OtherModesAndUnindexedListsChangeNothing) {
  const std::vector<math::float4> points = {{0, 0, 1, 0}, {0, 0, 5, 0}, {0, 0, 3, 0}};
  const std::vector<int> indices = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  math::float4x4 world;
  world.setIdentity();
  lang::Array<math::float4x4> bones;
  // The values lie on both sides of the accepted range 1 to 4. The scratch block must stay empty
  // too, so the mode has to be checked before the block is sized.
  for (int mode : {0, 5, -1, 1000}) {
    SCOPED_TRACE(mode);
    lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V3_32), 3, 9);
    p->setPositions(0, points.data(), 3);
    p->setIndices(0, indices.data(), 9);
    lang::Array<char> scratch;
    di(p).sortTriangles(mode, scratch, math::float4(), world, bones);
    EXPECT_EQ(indicesOf(*p), indices);
    EXPECT_EQ(scratch.size(), 0);
  }
  // Without indices there is nothing to reorder; the vertices stay.
  lang::Ptr<Primitive> flat = make(positionFormat(VF::DF_V3_32), 3, 0);
  flat->setPositions(0, points.data(), 3);
  for (int mode = 1; mode <= 4; ++mode) {
    lang::Array<char> scratch;
    di(flat).sortTriangles(mode, scratch, math::float4(), world, bones);
    std::vector<math::float4> after(3);
    flat->getPositions(0, after.data(), 3);
    for (int v = 0; v < 3; ++v)
      EXPECT_EQ(after[size_t(v)], points[size_t(v)]) << "mode " << mode << " vertex " << v;
  }
}

TEST_F(DepthSortTest, ScratchBlockLayout) {
  // 4 triangles of 12 indices: 4 x 4 + 2 x 16 + 4 bytes.
  const std::vector<math::float4> points = {{0, 0, 1, 0}, {0, 0, 4, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}};
  const std::vector<int> indices = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V3_32), 4, 12);
  p->setPositions(0, points.data(), 4);
  p->setIndices(0, indices.data(), 12);
  lang::Array<char> scratch;
  math::float4x4 world;
  world.setIdentity();
  di(p).sortTriangles(1, scratch, math::float4(0, 0, 0, 1), world, lang::Array<math::float4x4>());
  ASSERT_EQ(scratch.size(), 52);
  // The block holds four floats in bytes 0 to 15, four triangle numbers in 16 to 23, twelve index
  // slots in 24 to 47 and the end marker in 48 to 51.
  const char* b = scratch.data();
  float distances[4];
  std::memcpy(distances, b, sizeof distances);
  // Distances are squared and stay in original triangle order; only the triangle numbers after
  // them are sorted. Farthest first, 16, 9, 4 and 1 belong to triangles 1, 3, 2 and 0.
  EXPECT_EQ(std::vector<float>(distances, distances + 4), (std::vector<float>{1, 16, 4, 9}));
  uint16_t numbers[4], slots[12];
  std::memcpy(numbers, b + 16, sizeof numbers);
  std::memcpy(slots, b + 24, sizeof slots);
  EXPECT_EQ(std::vector<int>(numbers, numbers + 4), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(std::vector<int>(slots, slots + 12),
            (std::vector<int>{1, 1, 1, 3, 3, 3, 2, 2, 2, 0, 0, 0}));
  // The length is given because the marker ends in a zero byte, which a plain C string would lose.
  EXPECT_EQ(std::string(b + 48, 4), std::string("ok!\0", 4));

  // The block only grows; each sort sizes it anew, and bytes a resize adds
  // are zero.
  int capacity = scratch.capacity();
  // The last argument counts 16-bit values, triangle numbers and slots together. One triangle with
  // 4 values takes 4 bytes of distance and 8 bytes of values, and 4 - 1 leaves 3 slots.
  DIPrimitive::SortBuffer small = DIPrimitive::prepareSortBuffer(1, scratch, 4);
  EXPECT_EQ(scratch.size(), 4 + 8 + 4);
  EXPECT_EQ(scratch.capacity(), capacity);
  // The returned pointers lie inside the scratch array and own nothing, so they hold only until
  // that array is moved or freed.
  EXPECT_EQ(small.distances, reinterpret_cast<float*>(scratch.data()));
  EXPECT_EQ(reinterpret_cast<char*>(small.triangles), scratch.data() + 4);
  EXPECT_EQ(small.slots, small.triangles + 1);
  EXPECT_EQ(small.triangleCount, 1);
  EXPECT_EQ(small.slotCount, 3);
  EXPECT_EQ(std::string(scratch.data() + 12, 4), std::string("ok!\0", 4));
  // The block grows from 16 back to 52 bytes within its old capacity. Bytes 16 to 47 held triangle
  // numbers and indices from the first sort, so zeros there show that growing clears them. The
  // check stops at 48, where the marker starts.
  DIPrimitive::prepareSortBuffer(4, scratch, 16);
  EXPECT_EQ(scratch.capacity(), capacity);
  for (int i = 16; i < 48; ++i)
    EXPECT_EQ(scratch[i], 0) << "byte " << i;
}

TEST_F(DepthSortTest, BoxCentre) {
  // Twice this value exceeds the largest float, about 3.4e38. Adding minimum and maximum before
  // halving would give infinity in x, and taking their difference would do so in z.
  const float big = 3e38f;
  const struct {
    const char* name;
    std::vector<math::float4> points;
    math::float3 centre;
  } cases[] = {
      {"no vertices", {}, {0, 0, 0}},
      {"one vertex", {{2, -3, 4, 9}}, {2, -3, 4}},
      {"box", {{0, 10, 0, 0}, {10, 0, 4, 0}, {3, 3, 10, 0}}, {5, 5, 5}},
      {"negative", {{-8, -2, -6, 0}, {-4, -2, -2, 0}}, {-6, -2, -4}},
      {"not a number is skipped", {{kNaN, 1, 1, 0}, {2, kNaN, 3, 0}, {4, 3, kNaN, 0}}, {3, 2, 2}},
      {"large coordinates", {{big, -big, big, 0}, {big, -big, -big, 0}}, {big, -big, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int n = int(c.points.size());
    lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V4_32), n, 0);
    p->setPositions(0, c.points.data(), n);
    math::float3 centre = di(p).computeBoundCenter();
    EXPECT_EQ(centre, c.centre) << centre.x << " " << centre.y << " " << centre.z;
  }
  // Without positions every vertex reads (0, 0, 0).
  VF colours;
  colours.setDataFormat(VF::DT_DIFFUSE, VF::DF_V4_8);
  lang::Ptr<Primitive> q = make(colours, 4, 6);
  EXPECT_EQ(di(q).computeBoundCenter(), math::float3(0, 0, 0));
}

TEST_F(DepthSortTest, BadArgumentsAreRefused) {
  // Triangle counts beyond 16 bits, counts that do not fit the values, and
  // sizes that overflow.
  const struct {
    int triangles, values;
  } refused[] = {{-1, 0},     {65536, 65536 + 10}, {70000, 70000 * 4}, {5, 4},
                 {0, -1},     {65535, INT_MAX},    {1, INT_MAX / 2},   {INT_MIN, 0}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.triangles) + " " + std::to_string(r.values));
    lang::Array<char> scratch;
    // Starting with 7 bytes shows that a refusal comes before any resize.
    scratch.resize(7, 'x');
    EXPECT_THROW(DIPrimitive::prepareSortBuffer(r.triangles, scratch, r.values), GraphicsException);
    EXPECT_EQ(scratch.size(), 7);
  }
  {
    lang::Array<char> scratch;
    // The largest accepted triangle count. With as many values as triangles, the numbers use them
    // all and no slots remain.
    DIPrimitive::SortBuffer most = DIPrimitive::prepareSortBuffer(65535, scratch, 65535);
    EXPECT_EQ(scratch.size(), 4 * 65535 + 2 * 65535 + 4);
    EXPECT_EQ(most.slotCount, 0);
  }

  // 3 triangles of 10 indices.
  const std::vector<math::float4> points = {{0, 0, 1, 0}, {0, 0, 5, 0}, {0, 0, 3, 0}};
  const std::vector<int> indices = {0, 0, 0, 1, 1, 1, 2, 2, 2, 1};
  lang::Ptr<Primitive> p = make(positionFormat(VF::DF_V3_32), 3, 10);
  p->setPositions(0, points.data(), 3);
  p->setIndices(0, indices.data(), 10);
  DIPrimitive& d = di(p);
  math::float4x4 world;
  world.setIdentity();
  lang::Array<math::float4x4> bones;
  // The fill value shows which entries were written: none after a refused call, and only the first
  // three after the valid one.
  std::vector<uint16_t> numbers(8, 0xBEEF);
  std::vector<float> distances(8, -1.f);
  // Ten indices hold three whole triangles, so 4 is the first count too many.
  for (int count : {-1, 4, 65536}) {
    SCOPED_TRACE(count);
    EXPECT_THROW(d.computeTriangleDistances(math::float4(), world, bones, numbers.data(),
                                            distances.data(), count),
                 GraphicsException);
    EXPECT_EQ(numbers[0], 0xBEEF);
  }
  EXPECT_THROW(
      d.computeTriangleDistances(math::float4(), world, bones, nullptr, distances.data(), 3),
      GraphicsException);
  EXPECT_THROW(
      d.computeTriangleDistances(math::float4(), world, bones, numbers.data(), nullptr, 3),
      GraphicsException);
  d.computeTriangleDistances(math::float4(0, 0, 0, 1), world, bones, numbers.data(),
                             distances.data(), 3);
  EXPECT_EQ(std::vector<float>(distances.begin(), distances.begin() + 3),
            (std::vector<float>{1, 25, 9}));
  EXPECT_EQ(numbers[3], 0xBEEF);

  // Reordering checks the numbers and the room before writing anything.
  std::vector<uint16_t> slots(16, 0);
  const struct {
    const char* name;
    int triangles, slots;
    std::vector<uint16_t> numbers;
  } reorders[] = {
      {"number past the triangles", 3, 9, {2, 0, 3}},
      {"number far past", 3, 9, {65535, 0, 1}},
      {"more triangles than the indices hold", 4, 12, {0, 1, 2, 3}},
      {"too few slots", 3, 8, {2, 1, 0}},
      {"negative count", -1, 9, {}},
  };
  for (const auto& r : reorders) {
    SCOPED_TRACE(r.name);
    std::vector<uint16_t> order = r.numbers;
    // Padding to four entries gives the case with no numbers a real array to point to, so its
    // negative count is the only thing wrong with it.
    order.resize(4);
    DIPrimitive::SortBuffer buffer{distances.data(), order.data(), slots.data(), r.triangles,
                                   r.slots};
    EXPECT_THROW(d.reorderTriangles(buffer), GraphicsException);
    EXPECT_EQ(indicesOf(*p), indices);
  }
  // Entry k names the original triangle that moves to place k, so triangle 2 comes first, then 0,
  // then 1. The tenth index belongs to no triangle and keeps its place at the end.
  std::vector<uint16_t> order = {2, 0, 1};
  DIPrimitive::SortBuffer buffer{distances.data(), order.data(), slots.data(), 3, 9};
  d.reorderTriangles(buffer);
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{2, 2, 2, 0, 0, 0, 1, 1, 1, 1}));
}
