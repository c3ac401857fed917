#ifndef GR_DIPRIMITIVE_H
#define GR_DIPRIMITIVE_H

#include "gr/Primitive.h"
#include "lang/Array.h"
#include "math/float4x4.h"

namespace gr {

// Everything of a primitive but drawing: vertex and index storage in system
// memory, element conversion in and out, draw ranges, bound box, scale/bias
// blocks and the used-bones palette.
//
// Storage is one zero-filled block: for each present component in component
// order a run of vertex count elements of VertexFormat::getDataSize(format,
// component alignment) bytes, then the indices, from the next multiple of 4
// bytes on. A table of 16 stream pointers goes with it: entries 0 to 11 the
// first element of each present component, entry 12 the first index, null
// for what is absent.
class DIPrimitive : public Primitive {
public:
  enum { STREAMS = 16, INDEX_STREAM = VertexFormat::DT_SIZE };

  DIPrimitive();
  ~DIPrimitive() override;

  void setPositions(int first, const math::float4* data, int count) override;
  void setPositionScaleBias(const math::float4& scaleBias) override;
  void setPositionsT(int first, const math::float4* data, int count) override;
  void setNormals(int first, const math::float4* data, int count) override;
  void setDiffuseColors(int first, const math::float4* data, int count) override;
  void setSpecularColors(int first, const math::float4* data, int count) override;
  void setTangents(int first, const math::float4* data, int count) override;
  void setBoneWeights(int first, const math::float4* data, int count) override;
  void setBoneIndices(int first, const math::float4* data, int count) override;
  void setTexCoords(int first, int layer, const math::float4* data, int count) override;
  bool setTexCoordScaleBias(const math::float4& scaleBias) override;
  void setVertexData(VertexFormat::DataType component, int first, const void* data,
                     VertexFormat::DataFormat format, int count) override;
  void setIndexData(int first, const void* data, int bytesPerIndex, int count) override;
  void setIndices(int first, const int* indices, int count) override;
  // For every vertex, each of the four bone slots whose weight is above 0
  // marks its bone (0 to 254; others are not marked); the used bones become
  // the ascending palette, and every vertex's four bone indices are rewritten
  // to positions in it (an unmarked bone maps to 0). Needs DT_BONEINDICES.
  void buildUsedBones() override;
  void setUsedBones(const uint8_t* bones, int count) override;

  void getVertexStream(VertexFormat::DataType component, uint8_t** data, int* stride) override;
  void getIndexStream(uint16_t** data, int* stride) override;

  void setVertexRangeBegin(int begin) override { vertexRangeBegin_ = begin; }
  void setVertexRangeEnd(int end) override { vertexRangeEnd_ = end; }
  void setIndexRangeBegin(int begin) override { indexRangeBegin_ = begin & 0xFFFF; }
  void setIndexRangeEnd(int end) override { indexRangeEnd_ = end & 0xFFFF; }
  void setBound(const math::float3& boxMin, const math::float3& boxMax, float radius) override;

  int getVertexRangeBegin() const override { return vertexRangeBegin_; }
  int getVertexRangeEnd() const override { return vertexRangeEnd_; }
  int getIndexRangeBegin() const override { return indexRangeBegin_; }
  int getIndexRangeEnd() const override { return indexRangeEnd_; }
  const uint8_t* getUsedBones() const override { return usedBones_; }
  int getUsedBoneCount() const override { return usedBoneCount_; }
  int getVertexCount() const override { return vertexCount_; }
  int getIndexCount() const override { return indexCount_; }
  const VertexFormat& getVertexFormat() const override { return format_; }

  void getPositions(int first, math::float4* out, int count) override;
  void getNormals(int first, math::float4* out, int count) override;
  void getDiffuseColors(int first, math::float4* out, int count) override;
  void getSpecularColors(int first, math::float4* out, int count) override;
  void getTangents(int first, math::float4* out, int count) override;
  void getBoneWeights(int first, math::float4* out, int count) override;
  void getBoneIndices(int first, math::float4* out, int count) override;
  void getTexCoords(int first, int layer, math::float4* out, int count) override;
  void getVertexData(VertexFormat::DataType component, int first, math::float4* out,
                     int count) override;
  void getIndices(int first, int* out, int count) override;

  bool isTexCoordScaleBiasIdentity() const override { return texCoordIdentity_; }
  const math::float4& getTexCoordScaleBias() const override { return texCoordScaleBias_; }
  const math::float4& getPositionScaleBias() const override { return positionScaleBias_; }
  const math::float3& getBoundBoxMin() const override { return boundMin_; }
  const math::float3& getBoundBoxMax() const override { return boundMax_; }
  float getBoundRadius() const override { return boundRadius_; }

  void allocate(const VertexFormat& format, int vertices, int indices) override;
  void deallocate() override;

  // Empties the primitive: no used bones, the default vertex format, counts
  // and ranges 0, then deallocate. (Not named release: lang::Object::release
  // drops a reference.)
  void releaseData();

  // Depth sort of an indexed triangle list: triangle k is indices 3k, 3k + 1,
  // 3k + 2 of T = index count / 3 triangles; the index array is rewritten in
  // the new order (trailing indices that make no triangle stay). Ties come in
  // any order. Distances are squared; one that is not a number counts as
  // infinitely far. An index naming no vertex reads the position (0, 0, 0, 0).

  enum { MAX_SORT_TRIANGLES = 65535 };

  // Cursors into a scratch block laid out by prepareSortBuffer; valid until
  // the block is resized.
  struct SortBuffer {
    float* distances;     // triangleCount
    uint16_t* triangles;  // triangleCount triangle numbers
    uint16_t* slots;      // slotCount 16-bit slots for the reordered indices
    int triangleCount;
    int slotCount;
  };

  // Sort mode 1 to 4 (the shader's getSortMode); other modes change nothing.
  // camera, world and bones serve modes 1 and 2; scratch is the context's
  // work block.
  void sortTriangles(int mode, lang::Array<char>& scratch, const math::float4& camera,
                     const math::float4x4& world, const lang::Array<math::float4x4>& bones);
  // Modes 1 and 2: from the camera position, triangles in world space (or
  // skinned by bones when the primitive has bone weights and bones is not
  // empty), farthest or nearest first.
  void sortTrianglesFarthestFirst(lang::Array<char>& scratch, const math::float4& camera,
                                  const math::float4x4& world,
                                  const lang::Array<math::float4x4>& bones);
  void sortTrianglesNearestFirst(lang::Array<char>& scratch, const math::float4& camera,
                                 const math::float4x4& world,
                                 const lang::Array<math::float4x4>& bones);
  // Modes 3 and 4: from computeBoundCenter, in model space, unskinned.
  void sortTrianglesNearestCenterFirst(lang::Array<char>& scratch);
  void sortTrianglesFarthestFromCenterFirst(lang::Array<char>& scratch);

  // Resizes scratch to 4 x triangles + 2 x values + 4 bytes: triangles
  // distances, triangles numbers, values - triangles slots, and the guard
  // bytes 'o', 'k', '!', 0 last. Bytes a resize adds are zero; the capacity
  // only grows. Throws GraphicsException unless 0 <= triangles <=
  // MAX_SORT_TRIANGLES and triangles <= values, or when the size overflows.
  static SortBuffer prepareSortBuffer(int triangles, lang::Array<char>& scratch, int values);
  // Centre of the axis-aligned box of all DT_POSITION values; (0, 0, 0)
  // without vertices.
  math::float3 computeBoundCenter();
  // For k below count: triangles[k] = k and distances[k] = the squared
  // distance of triangle k to (reference x, y, z, 1). Unskinned (bones empty
  // or no DT_BONEWEIGHTS): the centroid with w = 1 transformed by matrix,
  // over x, y, z and w. Skinned: each vertex p goes through the bone matrices
  // M of its first two bone indices (truncated), weighted w and 1 - w by its
  // first bone weight, as (M0 px + M1 py + M2 pz + M12, M4 px + M5 py + M6 pz
  // + M13, M8 px + M9 py + M10 pz + M14) in memory order; a bone index naming
  // no matrix leaves p as it is. The mean of the three, over x, y and z;
  // matrix is not applied. Throws GraphicsException unless 0 <= count <=
  // index count / 3 and the arrays are given.
  void computeTriangleDistances(const math::float4& reference, const math::float4x4& matrix,
                                const lang::Array<math::float4x4>& bones, uint16_t* triangles,
                                float* distances, int count);
  // Copies the index triples in the order of buffer.triangles into the slots,
  // then back over the index array. Throws GraphicsException, changing
  // nothing, when the triangles exceed the index array or the slots, or a
  // number is not below buffer.triangleCount.
  void reorderTriangles(const SortBuffer& buffer);

protected:
  // Takes format, counts and full draw ranges, then allocates.
  void setup(const VertexFormat& format, int vertices, int indices);

private:
  // first .. first + count lies within n.
  static bool inRange(int first, int count, int n);
  // Steps 1 to 4 of every sort, increasing or decreasing distance.
  void sortTrianglesFrom(lang::Array<char>& scratch, const math::float4& reference,
                         const math::float4x4& matrix, const lang::Array<math::float4x4>& bones,
                         bool farthestFirst);

  math::float4 positionScaleBias_;
  math::float4 texCoordScaleBias_;
  math::float3 boundMin_;
  math::float3 boundMax_;
  float boundRadius_;
  uint8_t* storage_;
  uint8_t* streams_[STREAMS];
  uint8_t* usedBones_;
  int vertexCount_;
  int indexCount_;
  int vertexRangeBegin_;
  int vertexRangeEnd_;
  int indexRangeBegin_;
  int indexRangeEnd_;
  VertexFormat format_;
  uint8_t usedBoneCount_;
  bool texCoordIdentity_;

  DIPrimitive(const DIPrimitive&) = delete;
  DIPrimitive& operator=(const DIPrimitive&) = delete;
};

} // namespace gr

#endif
