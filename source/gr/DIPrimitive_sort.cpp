/*
 * Reorders the triangles of a primitive by their distance from a point, either the camera or the
 * centre of the primitive's own bounding box. The sort modes all lead to sortTrianglesFrom, which
 * carves its working arrays out of the caller's scratch array, computes one distance per triangle,
 * sorts triangle numbers by it and finally rewrites the index stream in that order. Vertices are
 * not moved. Sizes or triangle numbers that do not fit are refused with an exception before the
 * indices are touched.
 */
#include "gr/DIPrimitive.h"

#include "gr/GraphicsException.h"
#include "lang/Format.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace gr {

namespace {

// An empty bone array turns skinning off in computeTriangleDistances, so the sorts about the
// centre use the stored positions.
const lang::Array<math::float4x4> kNoBones;

[[noreturn]] void refuse(int triangles) {
  throwGraphicsException(
      GraphicsException(lang::Format("Cannot sort {0,0} triangles", triangles)));
}

// Reads element v of a component as four floats; zeros when the component
// or the vertex is absent.
class Elements {
public:
  // getVertexStream sets data_ and stride_. The pointer goes into the primitive's storage, so an
  // Elements object must not outlive a new allocation there.
  Elements(DIPrimitive& primitive, VertexFormat::DataType component)
      : format_(primitive.getVertexFormat().getDataFormat(component)),
        count_(primitive.getVertexCount()) {
    primitive.getVertexStream(component, &data_, &stride_);
  }

  bool present() const { return data_ != nullptr; }

  math::float4 operator[](int v) const {
    float e[4] = {0.f, 0.f, 0.f, 0.f};
    if (data_ && v >= 0 && v < count_)
      VertexFormat::unpack(format_, data_ + static_cast<long long>(v) * stride_, e);
    return math::float4(e[0], e[1], e[2], e[3]);
  }

private:
  VertexFormat::DataFormat format_;
  int count_;
  uint8_t* data_;
  int stride_;
};

// p through bone matrix m: rows 0 to 2 of the upper 3x3 in memory order, the
// translation from elements 12 to 14.
math::float4 throughBone(const math::float4x4& m, const math::float4& p) {
  const float* e = m.m;
  return math::float4(e[0] * p.x + e[1] * p.y + e[2] * p.z + e[12],
                      e[4] * p.x + e[5] * p.y + e[6] * p.z + e[13],
                      e[8] * p.x + e[9] * p.y + e[10] * p.z + e[14], 0.f);
}

// p through the matrix that a bone index names; p itself when it names none.
math::float4 throughBone(const lang::Array<math::float4x4>& bones, float index,
                         const math::float4& p) {
  // A NaN index fails the comparisons and leaves p where it is; an index between -1 and 0
  // truncates to bone 0.
  if (index > -1.f && index < float(bones.size())) {
    int bone = int(index);
    if (bone < bones.size())
      return throughBone(bones[bone], p);
  }
  return math::float4(p.x, p.y, p.z, 0.f);
}

float squared(float d) { return d * d; }

// Keeps the comparison a strict weak order.
float ordered(float distance) {
  // NaN compares false with everything, so it would count as equal to both near and far triangles,
  // and std::sort may not be given such an order. As infinity it counts as farthest.
  return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
}

} // namespace

// Modes 1 and 2 sort from the camera, 3 and 4 from the box centre, where camera, world and bones
// play no part. Other modes keep the stored order.
void DIPrimitive::sortTriangles(int mode, lang::Array<char>& scratch, const math::float4& camera,
                                const math::float4x4& world,
                                const lang::Array<math::float4x4>& bones) {
  switch (mode) {
  case 1:
    sortTrianglesFarthestFirst(scratch, camera, world, bones);
    break;
  case 2:
    sortTrianglesNearestFirst(scratch, camera, world, bones);
    break;
  case 3:
    sortTrianglesNearestCenterFirst(scratch);
    break;
  case 4:
    sortTrianglesFarthestFromCenterFirst(scratch);
    break;
  default:
    break;
  }
}

void DIPrimitive::sortTrianglesFarthestFirst(lang::Array<char>& scratch,
                                             const math::float4& camera,
                                             const math::float4x4& world,
                                             const lang::Array<math::float4x4>& bones) {
  sortTrianglesFrom(scratch, camera, world, bones, true);
}

void DIPrimitive::sortTrianglesNearestFirst(lang::Array<char>& scratch, const math::float4& camera,
                                            const math::float4x4& world,
                                            const lang::Array<math::float4x4>& bones) {
  sortTrianglesFrom(scratch, camera, world, bones, false);
}

// Measures in the primitive's own space: the identity matrix leaves the positions as stored, and
// the reference is the centre of their box.
void DIPrimitive::sortTrianglesNearestCenterFirst(lang::Array<char>& scratch) {
  math::float3 c = computeBoundCenter();
  math::float4x4 identity;
  sortTrianglesFrom(scratch, math::float4(c.x, c.y, c.z, 1.f), identity.setIdentity(), kNoBones,
                    false);
}

void DIPrimitive::sortTrianglesFarthestFromCenterFirst(lang::Array<char>& scratch) {
  math::float3 c = computeBoundCenter();
  math::float4x4 identity;
  sortTrianglesFrom(scratch, math::float4(c.x, c.y, c.z, 1.f), identity.setIdentity(), kNoBones,
                    true);
}

// Handles whole triangles only; one or two indices left over at the end stay in place. Triangles
// at equal distance may change places, since std::sort is not stable.
void DIPrimitive::sortTrianglesFrom(lang::Array<char>& scratch, const math::float4& reference,
                                    const math::float4x4& matrix,
                                    const lang::Array<math::float4x4>& bones,
                                    bool farthestFirst) {
  int triangles = indexCount_ / 3;
  // Room for one number per triangle plus a copy of the indices.
  SortBuffer buffer = prepareSortBuffer(triangles, scratch, indexCount_ + triangles);
  computeTriangleDistances(reference, matrix, bones, buffer.triangles, buffer.distances,
                           triangles);
  // The sort moves only the triangle numbers. The distances stay put and are looked up by number,
  // so d[a] remains the distance of triangle a.
  const float* d = buffer.distances;
  if (farthestFirst)
    std::sort(buffer.triangles, buffer.triangles + triangles,
              [d](uint16_t a, uint16_t b) { return d[a] > d[b]; });
  else
    std::sort(buffer.triangles, buffer.triangles + triangles,
              [d](uint16_t a, uint16_t b) { return d[a] < d[b]; });
  reorderTriangles(buffer);
}

// Splits scratch into distances, triangle numbers and index slots. For 10 triangles and 40 values
// that is 124 bytes: floats from 0, numbers from 40, 30 slots from 60 and a 4-byte mark at 120.
// The buffer owns nothing, and its pointers hold only until scratch is resized again.
DIPrimitive::SortBuffer DIPrimitive::prepareSortBuffer(int triangles, lang::Array<char>& scratch,
                                                       int values) {
  if (triangles < 0 || triangles > MAX_SORT_TRIANGLES || values < triangles)
    refuse(triangles);
  // Worked out in 64 bits so that the INT_MAX test cannot itself overflow.
  long long bytes = 4LL * triangles + 2LL * values + 4;
  if (bytes > INT_MAX)
    refuse(triangles);
  scratch.resize(int(bytes));
  char* base = scratch.data();
  SortBuffer buffer;
  // The block of new[] is aligned for any scalar, so the floats at its start
  // and the 16-bit values after them (an even offset) are aligned too.
  buffer.distances = reinterpret_cast<float*>(base);
  buffer.triangles = reinterpret_cast<uint16_t*>(base + 4LL * triangles);
  buffer.slots = buffer.triangles + triangles;
  buffer.triangleCount = triangles;
  buffer.slotCount = values - triangles;
  static const char kGuard[4] = {'o', 'k', '!', 0};
  std::memcpy(base + bytes - 4, kGuard, 4);
  return buffer;
}

// Middle of the box around the stored positions. Without vertices the two extremes cancel and the
// result is the origin. A NaN coordinate fails the comparisons in min and max and is passed over.
math::float3 DIPrimitive::computeBoundCenter() {
  math::float3 lo(FLT_MAX, FLT_MAX, FLT_MAX);
  math::float3 hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  Elements positions(*this, VertexFormat::DT_POSITION);
  for (int v = 0; v < vertexCount_; ++v) {
    math::float4 p = positions[v];
    lo = math::float3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = math::float3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  // Halves first: the sum of two large coordinates would overflow.
  return lo * .5f + hi * .5f;
}

// Gives each triangle its number and the squared distance of its centroid from reference. Squares
// order the same way as distances, so no root is needed.
void DIPrimitive::computeTriangleDistances(const math::float4& reference,
                                           const math::float4x4& matrix,
                                           const lang::Array<math::float4x4>& bones,
                                           uint16_t* triangles, float* distances, int count) {
  if (count < 0 || count > MAX_SORT_TRIANGLES || count > indexCount_ / 3 || !triangles ||
      !distances)
    refuse(count);
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(streams_[INDEX_STREAM]);
  Elements positions(*this, VertexFormat::DT_POSITION);
  Elements weights(*this, VertexFormat::DT_BONEWEIGHTS);
  Elements boneIndices(*this, VertexFormat::DT_BONEINDICES);
  // Skinning needs both weights and matrices. In that case the matrix parameter is not used, so
  // the bone matrices must lead to the space of reference by themselves.
  bool skinned = weights.present() && bones.size() > 0;
  const float third = 1.f / 3.f;
  for (int k = 0; k < count; ++k) {
    const uint16_t* corner = indices + 3 * k;
    float d;
    if (skinned) {
      math::float4 mean;
      for (int i = 0; i < 3; ++i) {
        math::float4 p = positions[corner[i]];
        float w = weights[corner[i]].x;
        math::float4 b = boneIndices[corner[i]];
        // Blends the first two bones only, the second with the rest of the first weight: w = .25
        // takes a quarter of bone b.x and three quarters of bone b.y.
        math::float4 q = throughBone(bones, b.x, p) * w + throughBone(bones, b.y, p) * (1.f - w);
        mean = mean + q * third;
      }
      d = squared(mean.x - reference.x) + squared(mean.y - reference.y) +
          squared(mean.z - reference.z);
    } else {
      math::float4 c =
          (positions[corner[0]] + positions[corner[1]] + positions[corner[2]]) * third;
      // Summing and scaling also changed w; it must be 1 for the matrix to apply its translation.
      c.w = 1.f;
      math::float4 t = matrix.transform(c);
      // The w term is zero as long as the matrix leaves w at 1.
      d = squared(t.x - reference.x) + squared(t.y - reference.y) + squared(t.z - reference.z) +
          squared(t.w - 1.f);
    }
    triangles[k] = uint16_t(k);
    distances[k] = ordered(d);
  }
}

// Rewrites the index stream in sorted order. The corners within a triangle keep their order, so
// its winding does not change.
void DIPrimitive::reorderTriangles(const SortBuffer& buffer) {
  int triangles = buffer.triangleCount;
  if (triangles < 0 || triangles > indexCount_ / 3 || buffer.slotCount / 3 < triangles ||
      (triangles > 0 && (!buffer.triangles || !buffer.slots)))
    refuse(triangles);
  // All numbers are checked before the first copy, since each one is used as an offset into the
  // indices.
  for (int i = 0; i < triangles; ++i)
    if (buffer.triangles[i] >= triangles)
      refuse(triangles);
  uint16_t* indices = reinterpret_cast<uint16_t*>(streams_[INDEX_STREAM]);
  // Gathers into the slots first; writing in place would overwrite triangles still to be read. The
  // order {2, 0, 1} copies indices 6 to 8 to slots 0 to 2.
  for (int i = 0; i < triangles; ++i)
    std::memcpy(buffer.slots + 3 * i, indices + 3 * buffer.triangles[i], 3 * sizeof(uint16_t));
  if (triangles > 0)
    std::memcpy(indices, buffer.slots, size_t(triangles) * 3 * sizeof(uint16_t));
}

} // namespace gr
