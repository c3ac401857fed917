/*
 * Draws a mesh through fixed-function vertex arrays, with its data either in client memory or in
 * buffer objects, one per vertex component plus one for indices. Allocation creates the buffers
 * from the system-memory streams, and unlocking after a write uploads them again. Rendering sorts
 * triangles if the shader asks for it, points the arrays at the data, loads texture matrices,
 * draws and switches the arrays off. Once detachContext has run, the primitive draws nothing.
 */
#include "gr/gl1/GL1_Primitive.h"

#include "gr/GraphicsException.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "lang/Format.h"

#include <cstdint>

namespace gr {

using gl1::gl;

namespace {

const GLenum kModes[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                         GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

bool isTexLayer(int c) { return c >= VertexFormat::DT_TEX0 && c <= VertexFormat::DT_TEX3; }

const void* offsetPointer(long long offset) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

} // namespace

GL1_Primitive::GL1_Primitive(GL1_Context* context, const VertexFormat& format, int primitiveType,
                             int vertices, int indices, int usage)
    : context_(context), indexBuffer_(0), vertexBuffers_(), primitiveType_(primitiveType),
      lockFlags_(0), usage_(usage) {
  // render indexes kModes with this value, so only PRIM_POINT to PRIM_TRIFAN may pass. The check
  // comes before addPrimitive, so a throw here leaves nothing registered.
  if (primitiveType < PRIM_POINT || primitiveType > PRIM_TRIFAN)
    throwGraphicsException(
        GraphicsException(lang::Format("Invalid primitive type {0}", primitiveType)));
  if (context_)
    context_->addPrimitive(this);
  try {
    setup(format, vertices, indices);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the buffers made so far and
    // the registration are undone by hand.
    deleteBuffers();
    if (context_)
      context_->removePrimitive(this);
    throw;
  }
}

GL1_Primitive::~GL1_Primitive() {
  deallocate();
  shader_.reset();
  if (context_)
    context_->removePrimitive(this);
}

void GL1_Primitive::allocate(const VertexFormat& format, int vertices, int indices) {
  // Old buffers must go first, because uploadBuffers overwrites their names with new ones and they
  // would leak.
  deleteBuffers();
  VertexFormat aligned = format;
  aligned.setComponentAlignment(4);
  DIPrimitive::allocate(aligned, vertices, indices);
  generateBuffers();
}

void GL1_Primitive::deallocate() {
  deleteBuffers();
  DIPrimitive::deallocate();
}

void GL1_Primitive::detachContext() {
  // Needs context_ still set: with a null context, deleteBuffers only forgets the names and frees
  // nothing in GL.
  deleteBuffers();
  context_ = nullptr;
}

void GL1_Primitive::generateBuffers() {
  if (usage_ == USAGE_CLIENT || !context_)
    return;
  // Each buffer gets its data store at once (the zeroed storage), so a draw
  // before the first upload reads zeros, not past the end of a buffer.
  uploadBuffers(true, true);
}

// With generate, makes a buffer for each stream present; without it, refills only the buffers that
// exist. Each vertex buffer starts at its stream's first byte and takes stride times vertex count
// bytes, so 24 vertices of stride 12 take 288.
void GL1_Primitive::uploadBuffers(bool generate, bool withIndices) {
  uint16_t* indices;
  int indexStride;
  getIndexStream(&indices, &indexStride);
  if (withIndices && (generate || indexBuffer_) && indices) {
    if (generate)
      gl.GenBuffers(1, &indexBuffer_);
    bindElementArrayBufferCached(indexBuffer_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(getIndexCount()) * 2, indices,
                  GL_STATIC_DRAW);
    bindElementArrayBufferCached(0);
  }
  for (int c = 0; c < VertexFormat::DT_SIZE; ++c) {
    uint8_t* stream;
    int stride;
    getVertexStream(VertexFormat::DataType(c), &stream, &stride);
    if (!stream || (!generate && !vertexBuffers_[c]))
      continue;
    if (generate)
      gl.GenBuffers(1, &vertexBuffers_[c]);
    bindArrayBufferCached(vertexBuffers_[c]);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(stride) * getVertexCount(), stream, GL_STATIC_DRAW);
    bindArrayBufferCached(0);
  }
}

// deleteBufferCached ignores name 0, so absent buffers need no test here. Zeroing the names
// afterwards lets the method run twice.
void GL1_Primitive::deleteBuffers() {
  if (context_) {
    deleteBufferCached(indexBuffer_);
    for (GLuint name : vertexBuffers_)
      deleteBufferCached(name);
  }
  indexBuffer_ = 0;
  for (GLuint& name : vertexBuffers_)
    name = 0;
}

void GL1_Primitive::unlock() {
  // Without LOCK_WRITE there is nothing new to upload. A lock with LOCK_VERTICES leaves the index
  // buffer alone.
  if (usage_ != USAGE_CLIENT && (lockFlags_ & LOCK_WRITE) && context_)
    uploadBuffers(false, !(lockFlags_ & LOCK_VERTICES));
  lockFlags_ = 0;
}

int GL1_Primitive::getComponentValueCount(VertexFormat::DataFormat format) {
  switch (format) {
  case VertexFormat::DF_S_32:
  case VertexFormat::DF_S_16:
  case VertexFormat::DF_S_8:
    return 1;
  case VertexFormat::DF_V2_32:
  case VertexFormat::DF_V2_16:
  case VertexFormat::DF_V2_8:
  case VertexFormat::DF_V2_16F:
    return 2;
  case VertexFormat::DF_V3_32:
  case VertexFormat::DF_V3_16:
  case VertexFormat::DF_V3_8:
  case VertexFormat::DF_V3_16F:
    return 3;
  default:
    return 4;
  }
}

// Integer division drops padding: three one-byte values stored in four bytes give 4 / 3 = 1, so a
// byte type. Colours take the unsigned one, where GL maps 255 to 1.0. A result of 0 makes drawable
// refuse the component.
GLenum GL1_Primitive::getComponentGLType(VertexFormat::DataType component,
                                         VertexFormat::DataFormat format) {
  // Bytes per value of the element itself; the alignment padding is no value.
  switch (VertexFormat::getDataSize(format) / getComponentValueCount(format)) {
  case 1:
    return component == VertexFormat::DT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
  case 2:
    return GL_SHORT;
  case 4:
    return GL_FLOAT;
  default:
    return 0;
  }
}

bool GL1_Primitive::drawable(VertexFormat::DataType component) const {
  VertexFormat::DataFormat format = getVertexFormat().getDataFormat(component);
  GLenum type = getComponentGLType(component, format);
  int values = getComponentValueCount(format);
  if (format == VertexFormat::DF_NONE || type == 0)
    return false;
  // What glVertexPointer, glNormalPointer, glColorPointer and
  // glTexCoordPointer accept; normals and colours read at least three values.
  switch (component) {
  case VertexFormat::DT_POSITION:
    return values >= 2 && type != GL_BYTE;
  case VertexFormat::DT_NORMAL:
  case VertexFormat::DT_DIFFUSE:
    return values >= 3;
  default:
    return isTexLayer(component) && type != GL_BYTE;
  }
}

void enableComponentArray(VertexFormat::DataType component) {
  switch (component) {
  case VertexFormat::DT_POSITION:
    enableClientStateCached(GL_VERTEX_ARRAY);
    break;
  case VertexFormat::DT_NORMAL:
    enableClientStateCached(GL_NORMAL_ARRAY);
    break;
  case VertexFormat::DT_DIFFUSE:
    enableClientStateCached(GL_COLOR_ARRAY);
    break;
  default:
    if (isTexLayer(component)) {
      // Enabling the array and the later glTexCoordPointer in render both act on the active client
      // unit, so it is chosen first.
      setClientActiveTextureCached(component - VertexFormat::DT_TEX0);
      enableClientStateCached(GL_TEXTURE_COORD_ARRAY);
    }
    break;
  }
}

void GL1_Primitive::render() {
  if (!context_)
    return;
  int sortMode = shader_ ? shader_->getSortMode() : 0;
  int elements = getIndexCount() ? getIndexCount() : getVertexCount();
  // Sorting needs at least one whole triangle. For buffered data, the write lock makes unlock
  // upload the reordered data before the draw below reads it.
  if (sortMode != 0 && primitiveType_ == PRIM_TRI && elements / 3 >= 1) {
    lock(LOCK_READ | LOCK_WRITE);
    sortTriangles(sortMode, context_->sortScratch(), context_->cameraPosition(),
                  context_->getWorldMatrix(), context_->boneMatrices());
    unlock();
  }

  bool client = usage_ == USAGE_CLIENT;
  // While an array buffer is bound, GL takes the pointers as offsets into it; client pointers need
  // binding 0.
  if (client)
    bindArrayBufferCached(0);
  const VertexFormat& format = getVertexFormat();
  for (int i = 0; i < VertexFormat::DT_SIZE; ++i) {
    VertexFormat::DataType c = VertexFormat::DataType(i);
    if (!drawable(c))
      continue;
    enableComponentArray(c);
    uint8_t* stream;
    int stride;
    getVertexStream(c, &stream, &stride);
    const void* pointer = stream;
    if (!client) {
      // The pointer call further down records the buffer bound at that moment, so the bind comes
      // first; null then means offset 0.
      bindArrayBufferCached(vertexBuffers_[c]);
      pointer = nullptr;
    }
    VertexFormat::DataFormat f = format.getDataFormat(c);
    GLint values = getComponentValueCount(f);
    GLenum type = getComponentGLType(c, f);
    if (c == VertexFormat::DT_POSITION)
      gl.VertexPointer(values, type, stride, pointer);
    else if (c == VertexFormat::DT_NORMAL)
      gl.NormalPointer(type, stride, pointer);
    else if (c == VertexFormat::DT_DIFFUSE)
      gl.ColorPointer(values, type, stride, pointer);
    else
      gl.TexCoordPointer(values, type, stride, pointer);
  }

  // Texture matrices: (u, v) -> (scale u + u offset, scale v + v offset).
  math::float4x4 texture;
  // With sb.x = 0.5, sb.y = 0.25 and sb.z = 0.1, u = 1 becomes 0.75 and v = 1 becomes 0.6. sb.w is
  // not used.
  texture.setIdentity();
  if (!isTexCoordScaleBiasIdentity()) {
    const math::float4& sb = getTexCoordScaleBias();
    texture(0, 0) = sb.x;
    texture(1, 1) = sb.x;
    texture(0, 3) = sb.y;
    texture(1, 3) = sb.z;
  }
  for (int layer = 0; layer < 4; ++layer) {
    if (format.getDataFormat(VertexFormat::DataType(VertexFormat::DT_TEX0 + layer)) ==
        VertexFormat::DF_NONE)
      continue;
    // loadMatrixCached picks the matrix slot from the active unit, so the unit is set before the
    // load.
    setActiveTextureCached(layer);
    selectMatrixCached(GL_TEXTURE);
    loadMatrixCached(texture);
  }

  GLenum mode = kModes[primitiveType_];
  Context::Statistics& statistics = context_->statistics;
  if (getIndexCount() != 0) {
    int begin = getIndexRangeBegin();
    int end = getIndexRangeEnd() < getIndexCount() ? getIndexRangeEnd() : getIndexCount();
    bindElementArrayBufferCached(client ? 0 : indexBuffer_);
    if (end > begin && getVertexCount() > 0) {
      uint16_t* indices;
      int stride;
      getIndexStream(&indices, &stride);
      // Indices are two bytes wide, so a buffered range starting at index 6 begins at byte 12.
      const void* pointer =
          client ? static_cast<const void*>(indices + begin) : offsetPointer(2LL * begin);
      gl.DrawElements(mode, end - begin, GL_UNSIGNED_SHORT, pointer);
      statistics[Context::Statistics::VERTICES] += getVertexRangeEnd() - getVertexRangeBegin();
      statistics[Context::Statistics::PRIMITIVES] += (end - begin) / 3;
      statistics[Context::Statistics::DRAW_CALLS] += 1;
    }
  } else {
    bindElementArrayBufferCached(0);
    // A range of -5 to 100 over 24 vertices is cut to 0 to 24.
    int begin = getVertexRangeBegin() > 0 ? getVertexRangeBegin() : 0;
    int end = getVertexRangeEnd() < getVertexCount() ? getVertexRangeEnd() : getVertexCount();
    if (end > begin) {
      gl.DrawArrays(mode, begin, end - begin);
      statistics[Context::Statistics::VERTICES] += end - begin;
      statistics[Context::Statistics::PRIMITIVES] += end - begin - 2;
      statistics[Context::Statistics::DRAW_CALLS] += 1;
    }
  }

  // Arrays left on would make a later draw without that component read this primitive's data.
  // Components that drawable refused pass through here too; if their arrays are off already, the
  // cache sends nothing.
  for (int i = 0; i < VertexFormat::DT_SIZE; ++i) {
    VertexFormat::DataType c = VertexFormat::DataType(i);
    if (format.getDataFormat(c) == VertexFormat::DF_NONE)
      continue;
    if (c == VertexFormat::DT_POSITION) {
      disableClientStateCached(GL_VERTEX_ARRAY);
    } else if (c == VertexFormat::DT_NORMAL) {
      disableClientStateCached(GL_NORMAL_ARRAY);
    } else if (c == VertexFormat::DT_DIFFUSE) {
      disableClientStateCached(GL_COLOR_ARRAY);
    } else if (isTexLayer(c)) {
      setClientActiveTextureCached(c - VertexFormat::DT_TEX0);
      disableClientStateCached(GL_TEXTURE_COORD_ARRAY);
    }
  }
}

} // namespace gr
