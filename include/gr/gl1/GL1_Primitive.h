#ifndef GR_GL1_GL1_PRIMITIVE_H
#define GR_GL1_GL1_PRIMITIVE_H

#include "gr/DIPrimitive.h"
#include "gr/Shader.h"
#include "gr/gl1/GL.h"
#include "lang/Ptr.h"

namespace gr {

class GL1_Context;

// A primitive drawn through OpenGL 1 client arrays, from system memory
// (usage USAGE_CLIENT) or from one static buffer object per component plus
// one for the indices, filled by unlock after a LOCK_WRITE lock. Its vertex
// format always has a component alignment of 4.
class GL1_Primitive : public DIPrimitive {
public:
  // Throws GraphicsException for a primitive type out of 0 to 5, a negative
  // count or more than MAX_INDICES indices.
  GL1_Primitive(GL1_Context* context, const VertexFormat& format, int primitiveType, int vertices,
                int indices, int usage);
  ~GL1_Primitive() override;

  void lock(int flags) override { lockFlags_ = flags; }
  void unlock() override;

  void setShader(Shader* shader) override { shader_ = shader; }
  Shader* getShader() const override { return shader_; }
  int getPrimitiveType() const override { return primitiveType_; }
  int getUsage() const { return usage_; }

  // Draws the vertex range, or the index range when indexed, with the
  // current shader pass; ranges are kept within the counts.
  void render() override;

  void allocate(const VertexFormat& format, int vertices, int indices) override;
  void deallocate() override;

  // Deletes the buffer objects and forgets the context; drawing does nothing
  // from then on. The context calls it before it goes.
  void detachContext();

  // The OpenGL element type of a component's values (GL_BYTE, or
  // GL_UNSIGNED_BYTE for DT_DIFFUSE; GL_SHORT; GL_FLOAT), 0 when none fits.
  static GLenum getComponentGLType(VertexFormat::DataType component,
                                   VertexFormat::DataFormat format);
  // Values per element that the arrays read: 1, 2, 3 or 4.
  static int getComponentValueCount(VertexFormat::DataFormat format);

  GLuint indexBuffer() const { return indexBuffer_; }
  GLuint vertexBuffer(VertexFormat::DataType component) const { return vertexBuffers_[component]; }

private:
  // Whether OpenGL 1 has an array that takes component in its format.
  bool drawable(VertexFormat::DataType component) const;
  void generateBuffers();
  // Uploads every stream into its buffer, each bound only for its upload:
  // naming the buffers first when generate, else only those that have one;
  // the indices only when withIndices.
  void uploadBuffers(bool generate, bool withIndices);
  void deleteBuffers();

  GL1_Context* context_; // not counted; null once the context is gone
  lang::Ptr<Shader> shader_;
  GLuint indexBuffer_;
  GLuint vertexBuffers_[STREAMS];
  int primitiveType_;
  int lockFlags_;
  int usage_;
};

// Enables the client array of a component through the state cache:
// DT_POSITION, DT_NORMAL, DT_DIFFUSE, and DT_TEX0..DT_TEX3 (after selecting
// that client texture unit); other components have none.
void enableComponentArray(VertexFormat::DataType component);

} // namespace gr

#endif
