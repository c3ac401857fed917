/*
 * Hands out shaders and primitives and cuts their ties to the context at the end. Sprite shaders
 * are cloned from templates on first use and kept in one slot each; dynamic primitives are kept in
 * a list and reused when large enough. releaseShadersAndPrimitives empties these stores and makes
 * surviving shaders and primitives forget the context.
 */
#include "gr/GraphicsException.h"
#include "gr/gl1/GL1_Context.h"
#include "io/PathName.h"
#include "lang/Allocate.h"
#include "lang/Format.h"

#include <climits>

namespace gr {

namespace {

// n rounded up to a multiple of 32, kept within limit when n is.
int roundUp32(int n, int limit) {
  // Zero, negative values and values beyond the limit pass unchanged. Otherwise 33 becomes 64, and
  // INT_MAX becomes 2147483648 in the wider type, which the limit brings back to INT_MAX.
  if (n <= 0 || n > limit)
    return n;
  long long r = (static_cast<long long>(n) + 31) & ~31LL;
  return r > limit ? limit : int(r);
}

} // namespace

// Only the base name of the path selects the template, so the directory has no influence. The
// caller gets a clone, never the template; an unknown name throws.
Shader* GL1_Context::createShader(const lang::String& name, int) {
  io::PathName path(name);
  const char* base = path.baseName();
  for (lang::Ptr<GL1_Shader_Default>& t : shaderTemplates_)
    if (t->name() == base)
      return t->clone();
  throwGraphicsException(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

// If createShader throws, the slot stays empty and the next call tries again.
Shader* GL1_Context::cachedShader(lang::Ptr<Shader>& slot, const char* name) {
  if (!slot) {
    lang::String path(shaderPath_);
    path.append(name);
    slot = createShader(path, 0);
  }
  return slot;
}

Shader* GL1_Context::getSpritePlainShader() {
  return cachedShader(spritePlainShader_, "sprite-plain");
}

Shader* GL1_Context::getSpriteAlphaPlainShader() {
  return cachedShader(spriteAlphaPlainShader_, "sprite-alphaplain");
}

Shader* GL1_Context::getSpriteShader() { return cachedShader(spriteShader_, "sprite"); }

Shader* GL1_Context::getSpriteAlphaShader() {
  return cachedShader(spriteAlphaShader_, "sprite-alpha");
}

Primitive* GL1_Context::createPrimitive(int primitiveType, const VertexFormat& format, int vertices,
                                        int indices, int usage) {
  return lang::allocate<GL1_Primitive>(this, format, primitiveType, vertices, indices, usage);
}

// Returns the first primitive with the same format and type and enough room, so it may be larger
// than asked, and a later request can get the same one again. Rounding up helps reuse: a request
// for 33 vertices makes 64, which then also serves one for 60.
Primitive* GL1_Context::getDynamicPrimitive(int primitiveType, const VertexFormat& format,
                                            int vertices, int indices) {
  for (lang::Ptr<GL1_Primitive>& p : dynamicPrimitives_)
    if (p->getVertexFormat() == format && p->getPrimitiveType() == primitiveType &&
        p->getVertexCount() >= vertices && p->getIndexCount() >= indices)
      return p;
  lang::Ptr<GL1_Primitive> p = lang::allocate<GL1_Primitive>(
      this, format, primitiveType, roundUp32(vertices, INT_MAX),
      roundUp32(indices, Primitive::MAX_INDICES), int(Primitive::USAGE_CLIENT));
  dynamicPrimitives_.add(p);
  return p;
}

void GL1_Context::addPrimitive(GL1_Primitive* primitive) { primitives_.add(primitive); }

void GL1_Context::removePrimitive(GL1_Primitive* primitive) {
  // Order does not matter: the last entry takes the place of the removed one.
  for (int i = primitives_.size() - 1; i >= 0; --i) {
    if (primitives_[i] == primitive) {
      // Also right when the removed entry is itself the last one: it is copied onto itself and
      // then cut off.
      primitives_[i] = primitives_[primitives_.size() - 1];
      primitives_.resize(primitives_.size() - 1);
      return;
    }
  }
}

void GL1_Context::releaseShadersAndPrimitives() {
  spritePlainShader_.reset();
  spriteAlphaPlainShader_.reset();
  spriteShader_.reset();
  spriteAlphaShader_.reset();
  dynamicPrimitives_.resize(0);
  // Every shader shares the state of one template: none reaches this
  // context from now on.
  for (lang::Ptr<GL1_Shader_Default>& t : shaderTemplates_)
    t->shared().context = nullptr;
  shaderTemplates_.resize(0);
  // Primitives still listed may be held elsewhere, so each is detached before the list forgets it.
  for (GL1_Primitive* p : primitives_)
    p->detachContext();
  primitives_.clear();
}

} // namespace gr
