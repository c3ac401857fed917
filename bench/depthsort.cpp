// Triangle depth sort of a random indexed triangle list (two vertices per
// three indices on average): from a camera that circles the mesh (a new
// order every sort), the same with two-bone skinning, and from the box
// centre, nearest and farthest first in turn. Items are triangles.
#include "gr/DIPrimitive.h"
#include "gr/gl1/GL1_Primitive.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float4x4.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

typedef gr::VertexFormat VF;

// A client-memory triangle list of the given size, no context.
lang::Ptr<gr::GL1_Primitive> makeMesh(int triangles, bool skinned) {
  // The format declares bone weights and indices only for a skinned mesh, and the matching arrays
  // are uploaded under the same condition below.
  VF format;
  format.setDataFormat(VF::DT_POSITION, VF::DF_V3_32);
  if (skinned) {
    format.setDataFormat(VF::DT_BONEWEIGHTS, VF::DF_V4_32);
    format.setDataFormat(VF::DT_BONEINDICES, VF::DF_V4_32);
  }
  // 1000 triangles give 1500 vertices and 3000 indices, so a vertex is used twice on average.
  int vertices = triangles * 3 / 2;
  lang::Ptr<gr::GL1_Primitive> p(new gr::GL1_Primitive(
      nullptr, format, gr::Primitive::PRIM_TRI, vertices, 3 * triangles,
      gr::Primitive::USAGE_CLIENT));
  // The fixed seed gives the same mesh on every run. Weights and bones are drawn even when not
  // skinned, which keeps the random sequence, and so the positions and indices, equal in both
  // variants.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coordinate(-50.f, 50.f), unit(0.f, 1.f);
  std::vector<math::float4> positions, weights, bones;
  for (int v = 0; v < vertices; ++v) {
    positions.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng), 0.f);
    // The two weights sum to 1 and the other two stay 0, so at most two bones move a vertex.
    float w = unit(rng);
    weights.emplace_back(w, 1.f - w, 0.f, 0.f);
    // Bone numbers run from 0 to 3 and must stay below the number of matrices that fromCamera
    // passes.
    bones.emplace_back(float(rng() % 4), float(rng() % 4), 0.f, 0.f);
  }
  p->setPositions(0, positions.data(), vertices);
  if (skinned) {
    p->setBoneWeights(0, weights.data(), vertices);
    p->setBoneIndices(0, bones.data(), vertices);
  }
  std::vector<int> indices(size_t(3 * triangles));
  for (int& i : indices)
    i = int(rng() % unsigned(vertices));
  p->setIndices(0, indices.data(), int(indices.size()));
  return p;
}

void fromCamera(benchmark::State& state, bool skinned) {
  int triangles = int(state.range(0));
  lang::Ptr<gr::GL1_Primitive> mesh = makeMesh(triangles, skinned);
  // Declared outside the loop, so every sort gets the same array and can reuse its storage.
  lang::Array<char> scratch;
  math::float4x4 world;
  world.setIdentity();
  lang::Array<math::float4x4> bones;
  if (skinned)
    for (int b = 0; b < 4; ++b) {
      math::float4x4 m;
      m.setIdentity();
      // The four matrices are identities apart from this element, which is 0, 1, 2 and 3 in turn,
      // so no two bones are alike.
      m.m[12] = float(b);
      bones.add(m);
    }
  float angle = 0.f;
  for (auto _ : state) {
    // About 40 degrees a step, roughly nine steps to a circle. The radius of 200 keeps the camera
    // well outside the mesh, whose coordinates stay within 50 of the centre.
    angle += .7f;
    math::float4 camera(200.f * std::cos(angle), 30.f, 200.f * std::sin(angle), 1.f);
    mesh->sortTriangles(1, scratch, camera, world, bones);
  }
  benchmark::DoNotOptimize(scratch.data());
  state.SetItemsProcessed(state.iterations() * triangles);
}

void fromCentre(benchmark::State& state) {
  int triangles = int(state.range(0));
  lang::Ptr<gr::GL1_Primitive> mesh = makeMesh(triangles, false);
  lang::Array<char> scratch;
  math::float4x4 world;
  world.setIdentity();
  lang::Array<math::float4x4> bones;
  int mode = 3;
  for (auto _ : state) {
    mesh->sortTriangles(mode, scratch, math::float4(), world, bones);
    // Alternates between modes 3 and 4: 7 - 3 is 4, and 7 - 4 is 3 again.
    mode = 7 - mode;
  }
  benchmark::DoNotOptimize(scratch.data());
  state.SetItemsProcessed(state.iterations() * triangles);
}

} // namespace

// The argument is the number of triangles; since items are triangles too, the rates of both sizes
// compare directly.
BENCHMARK_CAPTURE(fromCamera, world, false)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(fromCamera, skinned, true)->Arg(1000)->Arg(10000);
BENCHMARK(fromCentre)->Arg(1000)->Arg(10000);
