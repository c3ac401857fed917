#ifndef GR_GL1_GL1_DRAWBATCH_H
#define GR_GL1_GL1_DRAWBATCH_H

#include "gr/RenderState.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

#include <cstdint>
#include <cstring>

namespace gr {

class GL1_Context;
class Image;
class Shader;

// The pending 2-D draws of a context: consecutive lines or quads that share
// kind, shader, image, line width and the compared render-state fields,
// already in clip space, drawn as one primitive when something forces it.
// A quad is stored as its corners c0 (origin), c1 (+width), c2 (+height),
// c3 (both) and drawn from the batch's own arrays as the triangles c0 c1 c2
// and c2 c1 c3 through a shared 16-bit index pattern; a line as its two ends.
// The statistics count a quad as the six vertices of its two triangles.
class GL1_DrawBatch {
public:
  enum Kind { LINES = 0, QUADS = 1, TEXTURED_QUADS = 2 };

  explicit GL1_DrawBatch(GL1_Context* context);
  // Empties the batch without drawing.
  ~GL1_DrawBatch();
  GL1_DrawBatch(const GL1_DrawBatch&) = delete;
  GL1_DrawBatch& operator=(const GL1_DrawBatch&) = delete;

  // May an element be added without a flush? Always when empty; otherwise
  // the kind, the shader, the image (by pointer), for lines the width, and
  // the state's clip rectangle, reserved fields and alpha factor must match.
  // Transforms are not compared: positions arrive in clip space.
  bool isCompatible(const RenderState& current, int kind, Shader* shader, Image* image,
                    int lineWidth) const;
  // The sprite case of isCompatible and add in one: when the batch already
  // holds textured quads of image drawn with shader, the compared fields of
  // current equal its copy and the arrays have room without growing, appends
  // a quad with the corners' 8 texture coordinates (u, v each; null for
  // none) and answers its 4 position slots for the caller to write;
  // otherwise adds nothing and answers null.
  math::float3* joinTexturedQuad(const RenderState& current, Shader* shader, Image* image,
                                 const float* textureCoordinates) {
    if (kind_ != TEXTURED_QUADS || image != image_.get() || shader != shader_.get() || isEmpty() ||
        !sharesComparedState(current) || !hasRoom(positions_) ||
        (textureCoordinates && !hasRoom(textureCoordinates_)))
      return nullptr;
    math::float3* corners = positions_.addSlots(4);
    if (textureCoordinates) {
      // Read whole before the writes: the two cannot overlap.
      float t[8];
      std::memcpy(t, textureCoordinates, sizeof t);
      math::float2* uv = textureCoordinates_.addSlots(4);
      for (int i = 0; i < 4; ++i)
        uv[i] = math::float2(t[2 * i], t[2 * i + 1]);
    }
    return corners;
  }
  // Appends one line (2 positions) or quad (4 corners, kinds 1 and 2) with as
  // many texture coordinates and colours as are given. The
  // first element of a batch fixes its kind, shader, image, line width and
  // the copy of the context's current render state. colours are 0 to 255
  // per channel; either array may be null.
  void add(const math::float4* colours, Shader* shader, int kind, const math::float3* positions,
           const math::float2* textureCoordinates, Image* image, int lineWidth);
  // Draws and empties the batch; nothing while a flush or clear runs.
  void flush();
  // Empties the batch without drawing; the arrays keep their capacity.
  void clear();

  bool isEmpty() const { return positions_.size() == 0; }
  bool refersTo(const Image* image) const { return image && image_.get() == image; }
  int kind() const { return kind_; }
  int lineWidth() const { return lineWidth_; }
  const RenderState& state() const { return state_; }
  Shader* shader() const { return shader_; }
  const lang::Array<math::float3>& positions() const { return positions_; }
  const lang::Array<math::float2>& textureCoordinates() const { return textureCoordinates_; }
  const lang::Array<math::float4>& colours() const { return colours_; }

private:
  // The array takes a quad's 4 vertices within its capacity.
  template <class T> static bool hasRoom(const lang::Array<T>& a) {
    return a.capacity() - a.size() >= 4;
  }
  // The clip rectangle, reserved fields and alpha factor of current equal the copy's.
  bool sharesComparedState(const RenderState& current) const {
    const RenderState& s = state_;
    // Integers compare as their bytes: the clip rectangle in one piece.
    return std::memcmp(current.clipRect, s.clipRect, sizeof s.clipRect) == 0 &&
           current.reservedFlagA == s.reservedFlagA && current.reservedModeA == s.reservedModeA &&
           current.reservedModeB == s.reservedModeB && current.reservedFlagB == s.reservedFlagB &&
           current.reservedModeC == s.reservedModeC && current.reservedValue == s.reservedValue &&
           current.alphaFactor == s.alphaFactor;
  }
  // The client arrays and the draws of one shader pass.
  void render();

  RenderState state_;
  int kind_;
  GL1_Context* context_; // the owner
  lang::Ptr<Image> image_;
  lang::Ptr<Shader> shader_;
  int lineWidth_;
  lang::Array<math::float3> positions_;
  lang::Array<math::float2> textureCoordinates_;
  lang::Array<math::float4> colours_;
  lang::Array<std::uint32_t> colourBytes_; // colours_ as "V4_8", made by the flush
  lang::Array<std::uint16_t> quadIndices_; // 0 1 2 2 1 3, 4 5 6 6 5 7, ...; only grows
  bool enabled_;
};

} // namespace gr

#endif
