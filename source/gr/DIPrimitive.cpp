/*
 * Owns the vertices and 16-bit indices of one primitive in a single allocation: a contiguous
 * stream for each vertex component present, then the indices. setup() drops the old contents and
 * lays out the streams; the typed setters and getters then go through setVertexData and
 * getVertexData, which convert between the stored format and float4. Bad ranges and absent
 * components do not throw there: writes are ignored and reads give default values.
 * buildUsedBones() has to run after the weights and bone indices are set, since it replaces those
 * indices with positions in a compact bone palette.
 */
#include "gr/DIPrimitive.h"

#include "gr/GraphicsException.h"
#include "lang/Allocate.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"

#include <climits>
#include <cstring>

namespace gr {

namespace {

// The setters pass float4 arrays on as DF_V4_32 data and getVertexData copies 16 bytes per
// element; both need this layout.
static_assert(sizeof(math::float4) == 4 * sizeof(float), "float4 is four packed floats");

const math::float4 kIdentityScaleBias(1.f, 0.f, 0.f, 0.f);

// Compares exactly, so a value off by rounding, or a NaN, is not the identity.
bool isIdentity(const math::float4& v) {
  return v.x == 1.f && v.y == 0.f && v.z == 0.f && v.w == 0.f;
}

// The bone number of an index value, -1 when it names none of 0 to 254.
int boneOf(float index) { return index > -1.f && index < 255.f ? int(index) : -1; }

} // namespace

// The null streams let the accessors be called before setup(): they then act as if every component
// were absent.
DIPrimitive::DIPrimitive()
    : positionScaleBias_(kIdentityScaleBias), texCoordScaleBias_(kIdentityScaleBias),
      boundRadius_(0.f), storage_(nullptr), usedBones_(nullptr), vertexCount_(0), indexCount_(0),
      vertexRangeBegin_(0), vertexRangeEnd_(0), indexRangeBegin_(0), indexRangeEnd_(0),
      usedBoneCount_(0), texCoordIdentity_(true) {
  for (uint8_t*& s : streams_)
    s = nullptr;
}

DIPrimitive::~DIPrimitive() { releaseData(); }

// Tests count against n - first rather than first + count against n, because that sum could
// overflow for a huge count. An empty range at the very end (first == n) is accepted.
bool DIPrimitive::inRange(int first, int count, int n) {
  return first >= 0 && count >= 0 && first <= n && count <= n - first;
}

// Goes back to an empty primitive that can be set up again. The scale-bias values and the bound
// keep their values.
void DIPrimitive::releaseData() {
  usedBoneCount_ = 0;
  format_ = VertexFormat();
  delete[] usedBones_;
  usedBones_ = nullptr;
  vertexCount_ = indexCount_ = 0;
  vertexRangeBegin_ = vertexRangeEnd_ = 0;
  indexRangeBegin_ = indexRangeEnd_ = 0;
  deallocate();
}

// Releasing first also clears the counts, so a throw from allocate() leaves an empty primitive and
// not old counts without data.
void DIPrimitive::setup(const VertexFormat& format, int vertices, int indices) {
  releaseData();
  allocate(format, vertices, indices);
  vertexRangeEnd_ = vertexCount_;
  indexRangeEnd_ = indexCount_ & 0xFFFF;
}

// Throws on negative sizes or too many indices, and reports out of memory when the total does not
// fit an int. The old storage is already gone by then. The used bones and the vertex and index
// ranges are left to the caller.
void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
  deallocate();
  if (vertices < 0 || indices < 0 || indices > MAX_INDICES)
    throwGraphicsException(GraphicsException(
        lang::Format("Invalid primitive size: {0,0} vertices, {1,0} indices", vertices, indices)));
  int alignment = format.getComponentAlignment();
  // The indices start at a multiple of 4 bytes.
  long long vertexBytes = (static_cast<long long>(format.vertexSize()) * vertices + 3) & ~3LL;
  // Computed in 64 bits, so that the test against INT_MAX sees the true size.
  long long total = vertexBytes + 2LL * indices;
  if (total > INT_MAX)
    lang::throwOutOfMemory();
  // At least one byte, so storage_ is set even for an empty primitive. The block is released with
  // delete[] in deallocate().
  storage_ = lang::allocateArray<uint8_t>(total > 0 ? int(total) : 1);
  format_ = format;
  vertexCount_ = vertices;
  indexCount_ = indices;
  long long offset = 0;
  for (int c = 0; c < VertexFormat::DT_SIZE; ++c) {
    VertexFormat::DataFormat f = format.getDataFormat(VertexFormat::DataType(c));
    if (f == VertexFormat::DF_NONE)
      continue;
    // Streams follow each other in DataType order, each with all the vertices of its component.
    // For 10 vertices, a 12-byte component and then a 4-byte one start at bytes 0 and 120, and the
    // indices at 160.
    streams_[c] = storage_ + offset;
    offset += static_cast<long long>(VertexFormat::getDataSize(f, alignment)) * vertices;
  }
  if (indices > 0)
    streams_[INDEX_STREAM] = storage_ + vertexBytes;
}

// Nulls the streams along with the block they point into, which is what makes the accessors treat
// the data as absent. The counts stay as they are; releaseData() resets them.
void DIPrimitive::deallocate() {
  delete[] storage_;
  storage_ = nullptr;
  for (uint8_t*& s : streams_)
    s = nullptr;
}

void DIPrimitive::setPositions(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_POSITION, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setPositionScaleBias(const math::float4& scaleBias) {
  positionScaleBias_ = scaleBias;
}

void DIPrimitive::setPositionsT(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_POSITIONT, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setNormals(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_NORMAL, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setDiffuseColors(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_DIFFUSE, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setSpecularColors(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_SPECULAR, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setTangents(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_TANGENT, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setBoneWeights(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_BONEWEIGHTS, first, data, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setBoneIndices(int first, const math::float4* data, int count) {
  setVertexData(VertexFormat::DT_BONEINDICES, first, data, VertexFormat::DF_V4_32, count);
}

// The layers are consecutive components from DT_TEX0 on; a layer outside 0 to 3 is ignored.
void DIPrimitive::setTexCoords(int first, int layer, const math::float4* data, int count) {
  if (layer >= 0 && layer < 4)
    setVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + layer), first, data,
                  VertexFormat::DF_V4_32, count);
}

// Remembers whether the value is the identity and returns that answer too.
bool DIPrimitive::setTexCoordScaleBias(const math::float4& scaleBias) {
  texCoordScaleBias_ = scaleBias;
  texCoordIdentity_ = isIdentity(scaleBias);
  return texCoordIdentity_;
}

// Writes all of the range or none of it: a missing component, null data or a range beyond the
// vertices is silently ignored. The input is tightly packed in the given format, while the output
// steps by the stored stride.
void DIPrimitive::setVertexData(VertexFormat::DataType component, int first, const void* data,
                                VertexFormat::DataFormat format, int count) {
  uint8_t* stream;
  int stride;
  getVertexStream(component, &stream, &stride);
  if (!stream || !data || !inRange(first, count, vertexCount_))
    return;
  VertexFormat::convert(stream + static_cast<long long>(first) * stride, count, data, stride,
                        format_.getDataFormat(component), VertexFormat::getDataSize(format),
                        format);
}

// Fills all count outputs whenever out is set. If the component is absent or part of the range
// lies outside the vertices, every output is a default float4, even those whose vertex exists.
void DIPrimitive::getVertexData(VertexFormat::DataType component, int first, math::float4* out,
                                int count) {
  if (!out || count <= 0)
    return;
  uint8_t* stream;
  int stride;
  getVertexStream(component, &stream, &stride);
  if (!stream || !inRange(first, count, vertexCount_)) {
    for (int i = 0; i < count; ++i)
      out[i] = math::float4();
    return;
  }
  VertexFormat::DataFormat f = format_.getDataFormat(component);
  const uint8_t* p = stream + static_cast<long long>(first) * stride;
  // Data already stored as four packed floats needs no unpacking.
  if (f == VertexFormat::DF_V4_32 && stride == 16) {
    std::memcpy(out, p, size_t(count) * 16);
    return;
  }
  for (int i = 0; i < count; ++i, p += stride) {
    float v[4];
    VertexFormat::unpack(f, p, v);
    out[i] = math::float4(v[0], v[1], v[2], v[3]);
  }
}

// Takes indices of 1, 2 or 4 bytes and ignores the call for another size, null data or a bad
// range. Only the low 16 bits count, and an index that names no vertex becomes 0. With 100
// vertices, 0x10005 is stored as 5, while 100 is stored as 0.
void DIPrimitive::setIndexData(int first, const void* data, int bytesPerIndex, int count) {
  uint16_t* indices = reinterpret_cast<uint16_t*>(streams_[INDEX_STREAM]);
  if (!indices || !data || !inRange(first, count, indexCount_))
    return;
  if (bytesPerIndex != 1 && bytesPerIndex != 2 && bytesPerIndex != 4)
    return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (int i = 0; i < count; ++i, p += bytesPerIndex) {
    uint32_t v = 0;
    if (bytesPerIndex == 1) {
      v = *p;
    } else if (bytesPerIndex == 2) {
      uint16_t h;
      // Copied bytewise because the caller's data need not be aligned for the wider type.
      std::memcpy(&h, p, 2);
      v = h;
    } else {
      std::memcpy(&v, p, 4);
    }
    v &= 0xFFFF;
    indices[first + i] = uint16_t(int(v) < vertexCount_ ? v : 0);
  }
}

// Follows the rules of setIndexData for int input: -1 is masked to 65535 and becomes 0 unless that
// vertex exists.
void DIPrimitive::setIndices(int first, const int* data, int count) {
  uint16_t* indices = reinterpret_cast<uint16_t*>(streams_[INDEX_STREAM]);
  if (!indices || !data || !inRange(first, count, indexCount_))
    return;
  for (int i = 0; i < count; ++i) {
    int v = data[i] & 0xFFFF;
    indices[first + i] = uint16_t(v < vertexCount_ ? v : 0);
  }
}

// Gives zeros for the whole output when there are no indices or part of the range is outside them.
void DIPrimitive::getIndices(int first, int* out, int count) {
  if (!out || count <= 0)
    return;
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(streams_[INDEX_STREAM]);
  bool valid = indices && inRange(first, count, indexCount_);
  for (int i = 0; i < count; ++i)
    out[i] = valid ? indices[first + i] : 0;
}

// Collects the bones that some vertex uses with a positive weight into an ascending palette, then
// rewrites the bone indices as palette positions. Used bones 7 and 3 give the palette {3, 7}, so 7
// becomes 1 and 3 becomes 0. Run it once per set of bone indices: a second run would take the
// positions for bone numbers and lose the real ones.
void DIPrimitive::buildUsedBones() {
  if (!streams_[VertexFormat::DT_BONEINDICES])
    return;
  bool used[255] = {};
  int n = 0;
  for (int v = 0; v < vertexCount_; ++v) {
    math::float4 w, b;
    getBoneWeights(v, &w, 1);
    getBoneIndices(v, &b, 1);
    const float weights[4] = {w.x, w.y, w.z, w.w};
    const float bones[4] = {b.x, b.y, b.z, b.w};
    for (int s = 0; s < 4; ++s) {
      int bone = boneOf(bones[s]);
      // A slot without weight does not bring its bone into the palette.
      if (weights[s] > 0.f && bone >= 0 && !used[bone]) {
        used[bone] = true;
        ++n;
      }
    }
  }
  // Allocated before the old palette is deleted, so a failed allocation leaves the primitive
  // unchanged.
  uint8_t* palette = n > 0 ? lang::allocateArray<uint8_t>(n) : nullptr;
  uint8_t position[255] = {};
  // Walking the bones upwards gives the ascending order. Bones outside the palette keep position
  // 0.
  for (int bone = 0, k = 0; bone < 255; ++bone) {
    if (used[bone]) {
      palette[k] = uint8_t(bone);
      position[bone] = uint8_t(k++);
    }
  }
  delete[] usedBones_;
  usedBones_ = palette;
  // At most 255 bones can be marked, so the count fits a byte.
  usedBoneCount_ = uint8_t(n);
  for (int v = 0; v < vertexCount_; ++v) {
    math::float4 b;
    getBoneIndices(v, &b, 1);
    int bones[4] = {boneOf(b.x), boneOf(b.y), boneOf(b.z), boneOf(b.w)};
    // Slots that name no bone, or only an unused one, end up at position 0, so the index stays
    // within a palette that has entries.
    for (int& bone : bones)
      bone = bone >= 0 ? position[bone] : 0;
    math::float4 mapped{float(bones[0]), float(bones[1]), float(bones[2]), float(bones[3])};
    setBoneIndices(v, &mapped, 1);
  }
}

// Replaces the palette with a copy of bones, cut to 255 entries since the count is a byte. Null or
// a count of zero or less clears it. The copy is made before the old array is deleted, so bones
// may point into the current palette.
void DIPrimitive::setUsedBones(const uint8_t* bones, int count) {
  if (count > 255)
    count = 255;
  uint8_t* copy = nullptr;
  if (bones && count > 0) {
    copy = lang::allocateArray<uint8_t>(count);
    std::memcpy(copy, bones, size_t(count));
  } else {
    count = 0;
  }
  delete[] usedBones_;
  usedBones_ = copy;
  usedBoneCount_ = uint8_t(count);
}

// Gives direct access to a component, or null and stride 0 when it is absent. Either output
// pointer may be null. The stream belongs to the primitive and is valid until the next allocate()
// or release.
void DIPrimitive::getVertexStream(VertexFormat::DataType component, uint8_t** data, int* stride) {
  bool present = component >= 0 && component < VertexFormat::DT_SIZE && streams_[component];
  if (data)
    *data = present ? streams_[component] : nullptr;
  if (stride)
    *stride = present ? VertexFormat::getDataSize(format_.getDataFormat(component),
                                                  format_.getComponentAlignment())
                      : 0;
}

void DIPrimitive::getIndexStream(uint16_t** data, int* stride) {
  if (data)
    *data = reinterpret_cast<uint16_t*>(streams_[INDEX_STREAM]);
  if (stride)
    *stride = 2;
}

// Stored as given; nothing here checks the box or radius against the positions.
void DIPrimitive::setBound(const math::float3& boxMin, const math::float3& boxMax, float radius) {
  boundMin_ = boxMin;
  boundMax_ = boxMax;
  boundRadius_ = radius;
}

void DIPrimitive::getPositions(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_POSITION, first, out, count);
}

void DIPrimitive::getNormals(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_NORMAL, first, out, count);
}

void DIPrimitive::getDiffuseColors(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_DIFFUSE, first, out, count);
}

void DIPrimitive::getSpecularColors(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_SPECULAR, first, out, count);
}

void DIPrimitive::getTangents(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_TANGENT, first, out, count);
}

void DIPrimitive::getBoneWeights(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_BONEWEIGHTS, first, out, count);
}

void DIPrimitive::getBoneIndices(int first, math::float4* out, int count) {
  getVertexData(VertexFormat::DT_BONEINDICES, first, out, count);
}

// A layer outside 0 to 3 reads like an absent component, so the caller still gets defined output.
void DIPrimitive::getTexCoords(int first, int layer, math::float4* out, int count) {
  if (layer >= 0 && layer < 4) {
    getVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + layer), first, out, count);
  } else if (out) {
    for (int i = 0; i < count; ++i)
      out[i] = math::float4();
  }
}

} // namespace gr
