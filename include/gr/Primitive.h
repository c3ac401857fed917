#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include "gr/ContextObject.h"
#include "gr/VertexFormat.h"
#include "math/float3.h"
#include "math/float4.h"

#include <cstdint>

namespace gr {

class Shader;

// A mesh of vertices and 16-bit indices drawn with a shader. Each vertex has
// up to twelve components stored in the formats of its VertexFormat; setters
// convert from the caller's format, getters to four floats per element
// (integer elements keep their plain values).
//
// Ranges: a setter or getter whose first .. first + count does not lie within
// the counts given at creation stores nothing or yields zeros, as does one on
// an absent component.
//
// Filling: lock(LOCK_WRITE), setters, range setters, unlock(). Drawing:
// setShader, then render() inside each pass of the shader.
class Primitive : public ContextObject {
public:
  enum PrimType {
    PRIM_POINT = 0,
    PRIM_LINE = 1,
    PRIM_LINESTRIP = 2,
    PRIM_TRI = 3,
    PRIM_TRISTRIP = 4,
    PRIM_TRIFAN = 5,
  };

  // Lock flags: unlock uploads what was written; LOCK_VERTICES leaves the
  // indices out of that upload.
  enum LockType {
    LOCK_READ = 1,
    LOCK_WRITE = 2,
    LOCK_VERTICES = 4,
  };

  // Usages: USAGE_CLIENT draws from system memory, every other value from
  // buffer objects filled on unlock.
  enum UsageType {
    USAGE_STATIC = 0,
    USAGE_CLIENT = 4,
  };

  // The most indices a primitive holds.
  enum { MAX_INDICES = 65535 };

  Primitive() : ContextObject(OBJECT_PRIMITIVE) {}

  virtual void setShader(Shader* shader) = 0;
  virtual void reserved5(int) {}
  virtual void reserved6(int) {}

  // Elements of four floats each.
  virtual void setPositions(int first, const math::float4* data, int count) = 0;
  virtual void setPositionScaleBias(const math::float4& scaleBias) = 0;
  virtual void setPositionsT(int first, const math::float4* data, int count) = 0;
  virtual void setNormals(int first, const math::float4* data, int count) = 0;
  virtual void setDiffuseColors(int first, const math::float4* data, int count) = 0;
  virtual void setSpecularColors(int first, const math::float4* data, int count) = 0;
  virtual void setTangents(int first, const math::float4* data, int count) = 0;
  virtual void setBoneWeights(int first, const math::float4* data, int count) = 0;
  virtual void setBoneIndices(int first, const math::float4* data, int count) = 0;
  // layer 0 to 3.
  virtual void setTexCoords(int first, int layer, const math::float4* data, int count) = 0;
  // (scale, u offset, v offset, unused); returns whether it is (1, 0, 0, 0).
  virtual bool setTexCoordScaleBias(const math::float4& scaleBias) = 0;
  // count tightly packed elements of format into the component from vertex first on.
  virtual void setVertexData(VertexFormat::DataType component, int first, const void* data,
                             VertexFormat::DataFormat format, int count) = 0;
  // count indices of bytesPerIndex (1, 2 or 4) bytes from index first on,
  // each kept to its low 16 bits. An index that names no vertex is stored as 0.
  virtual void setIndexData(int first, const void* data, int bytesPerIndex, int count) = 0;
  virtual void setIndices(int first, const int* indices, int count) = 0;
  // Makes the bone indices point into the used-bones palette (see DIPrimitive).
  virtual void buildUsedBones() = 0;
  virtual void setUsedBones(const uint8_t* bones, int count) = 0;

  virtual void render() = 0;
  virtual void reserved24(int) {}

  // The component's first element and its stride in bytes; null and 0 when absent.
  virtual void getVertexStream(VertexFormat::DataType component, uint8_t** data, int* stride) = 0;
  // The first index and 2; null when there are no indices.
  virtual void getIndexStream(uint16_t** data, int* stride) = 0;

  // Drawn when not indexed: vertices [begin, end).
  virtual void setVertexRangeBegin(int begin) = 0;
  virtual void setVertexRangeEnd(int end) = 0;
  // Drawn when indexed: indices [begin, end), kept to 16 bits.
  virtual void setIndexRangeBegin(int begin) = 0;
  virtual void setIndexRangeEnd(int end) = 0;
  virtual void setBound(const math::float3& boxMin, const math::float3& boxMax, float radius) = 0;

  virtual int getVertexRangeBegin() const = 0;
  virtual int getVertexRangeEnd() const = 0;
  virtual int getIndexRangeBegin() const = 0;
  virtual int getIndexRangeEnd() const = 0;
  virtual const uint8_t* getUsedBones() const = 0;
  virtual int getPrimitiveType() const = 0;
  virtual int getUsedBoneCount() const = 0;
  virtual Shader* getShader() const = 0;
  virtual int getVertexCount() const = 0;
  virtual int getIndexCount() const = 0;
  virtual const VertexFormat& getVertexFormat() const = 0;

  virtual void getPositions(int first, math::float4* out, int count) = 0;
  virtual void getNormals(int first, math::float4* out, int count) = 0;
  virtual void getDiffuseColors(int first, math::float4* out, int count) = 0;
  virtual void getSpecularColors(int first, math::float4* out, int count) = 0;
  virtual void getTangents(int first, math::float4* out, int count) = 0;
  virtual void getBoneWeights(int first, math::float4* out, int count) = 0;
  virtual void getBoneIndices(int first, math::float4* out, int count) = 0;
  virtual void getTexCoords(int first, int layer, math::float4* out, int count) = 0;
  virtual void getVertexData(VertexFormat::DataType component, int first, math::float4* out,
                             int count) = 0;
  virtual void getIndices(int first, int* out, int count) = 0;

  virtual bool isTexCoordScaleBiasIdentity() const = 0;
  virtual const math::float4& getTexCoordScaleBias() const = 0;
  virtual const math::float4& getPositionScaleBias() const = 0;
  virtual const math::float3& getBoundBoxMin() const = 0;
  virtual const math::float3& getBoundBoxMax() const = 0;
  virtual float getBoundRadius() const = 0;

  // Builds the storage for the counts (throws lang::OutOfMemoryException, or
  // GraphicsException for a negative count or more than MAX_INDICES indices).
  virtual void allocate(const VertexFormat& format, int vertices, int indices) = 0;
  virtual void deallocate() = 0;
};

} // namespace gr

#endif
