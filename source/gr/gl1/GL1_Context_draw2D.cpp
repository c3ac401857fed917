/*
 * Turns requests for lines, rectangles and image quads into clip-space corners and queues them in
 * drawBatch_. A request is first placed by the render state (translation, pivot, matrix, clip
 * scale), then dropped if its bounding box misses the screen, then given a shader. Before an
 * element is added, isCompatible is asked and the batch flushed if the answer is no, because the
 * batch keeps a single shader, image and state for all it holds. Unrotated image quads take a
 * shorter way that skips the matrix and writes their corners directly into the batch when it can.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/Image.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"

#include <climits>
#include <cmath>

namespace gr {

namespace {

// The batch draws with identity matrices, so this z passes through unchanged as the clip-space
// depth of every corner.
const float clipZ = 0.001f;

// The four corners of a w x h quad, origin first: c0, c1 (+w), c2 (+h), c3.
void quadCorners(float w, float h, math::float2 out[4]) {
  // The batch's index pattern (c0 c1 c2, c2 c1 c3) relies on this order: another one would give a
  // twisted or half-covered quad.
  out[0] = math::float2(0.f, 0.f);
  out[1] = math::float2(w, 0.f);
  out[2] = math::float2(0.f, h);
  out[3] = math::float2(w, h);
}

// The clip-space corners of the screen-aligned rectangle from (left, top) to
// (right, bottom), in the order of quadCorners.
inline void rectangleCorners(float left, float top, float right, float bottom,
                             math::float3 out[4]) {
  out[0] = math::float3(left, top, clipZ);
  out[1] = math::float3(right, top, clipZ);
  out[2] = math::float3(left, bottom, clipZ);
  out[3] = math::float3(right, bottom, clipZ);
}

// A colour word as red, green, blue, alpha, each 0 to 255.
math::float4 colourOf(uint32_t colour) {
  // The conversion gives 0 to 1, hence the factor 255. For 0x80FF0000 the result is red 255, green
  // 0, blue 0 and alpha about 128.
  float rgba[4];
  SurfaceFormat::copyPixels(rgba, &colour, SurfaceFormat::A32B32G32R32F, SurfaceFormat::A8R8G8B8,
                            SurfaceFormat::UNKNOWN, nullptr, 1);
  return math::float4(rgba[0] * 255.f, rgba[1] * 255.f, rgba[2] * 255.f, rgba[3] * 255.f);
}

// std::fmin and std::fmax, inline: a NaN gives way to the other value.
inline float minOf(float a, float b) { return a < b || b != b ? a : b; }
// For maxOf(3, NaN) the test b != b selects 3; for maxOf(NaN, 3) both tests fail and b, again 3,
// is returned. NaN comes out only when both are NaN.
inline float maxOf(float a, float b) { return a > b || b != b ? a : b; }

// minOf and maxOf of a and b, one comparison deciding both unless one is NaN.
inline void order(float a, float b, float& low, float& high) {
  if (a <= b) {
    low = a, high = b;
  } else if (b < a) {
    low = b, high = a;
  } else {
    // Reached only with a NaN, for which both comparisons above are false. With NaN and 2, low and
    // high both become 2.
    low = minOf(a, b), high = maxOf(a, b);
  }
}

// Truncation toward zero, kept within int (NaN gives 0).
int truncate(float v) {
  // Written as a negation so that NaN, which fails every comparison, enters this branch too.
  if (!(v > -2147483648.f))
    return v != v ? 0 : INT_MIN;
  // INT_MAX has no exact float; the bound is the next power of two, 2147483648. Converting a float
  // outside the range of int is undefined, so both bounds must be tested before the cast.
  if (v >= 2147483648.f)
    return INT_MAX;
  return int(v);
}

} // namespace

// Tests the bounding box of the points, not the shape itself: a rotated quad that passes a screen
// corner closely may be accepted though none of it shows. No points means false.
bool GL1_Context::intersectsClipSpace(int n, const math::float3* v) {
  if (n <= 0)
    return false;
  float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
  for (int i = 1; i < n; ++i) {
    minX = minOf(minX, v[i].x);
    maxX = maxOf(maxX, v[i].x);
    minY = minOf(minY, v[i].y);
    maxY = maxOf(maxY, v[i].y);
  }
  // The range is half open: a box that only touches -1 counts as inside, one that only touches 1
  // does not. A coordinate that is NaN in every point fails here.
  return maxX >= -1.f && maxY >= -1.f && minX < 1.f && minY < 1.f;
}

// Scales and rotates each point about the pivot, then maps it to clip space. With x = 100, no
// translation, pivotX = 10 and a matrix that doubles, the point 10 has u = 0 and stays at 110,
// while the point 0 has u = -10 and goes to 110 - 20 = 90. If logical is given, it receives the
// positions before the clip scale. On false, neither output has been written.
bool GL1_Context::transformToClipSpace(float x, float y, int n, const math::float2* points,
                                       math::float3* clip, math::float2* logical) const {
  const RenderState& s = renderState_;
  // A minimised window has no logical screen to map onto.
  const ClipScale* k = clipScaleFor(s);
  if (!k)
    return false;
  const float kx = k->kx, ky = k->ky;
  float ox = x + s.translationX + s.pivotX;
  float oy = y + s.translationY + s.pivotY;
  for (int i = 0; i < n; ++i) {
    float u = points[i].x - s.pivotX;
    float v = points[i].y - s.pivotY;
    float X = ox + s.m00 * u + s.m10 * v;
    float Y = oy + s.m01 * u + s.m11 * v;
    if (logical)
      logical[i] = math::float2(X, Y);
    // Logical (0, 0) lands on (-1, 1), the top left corner of clip space.
    clip[i] = math::float3(X * kx - 1.f, Y * ky + 1.f, clipZ);
  }
  return true;
}

void GL1_Context::drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) {
  // Converted before subtracting, since the difference of two ints could overflow. The zero test
  // below also protects the division by length.
  float dx = float(x1) - float(x0), dy = float(y1) - float(y0);
  if (dx == 0.f && dy == 0.f)
    return;
  const math::float2 ends[2] = {math::float2(0.f, 0.f), math::float2(dx, dy)};
  math::float3 clip[2];
  if (!transformToClipSpace(float(x0), float(y0), 2, ends, clip, nullptr) ||
      !intersectsClipSpace(2, clip))
    return;
  math::float4 c = colourOf(colour);
  const math::float4 colours[2] = {c, c};
  // A horizontal line thickens with the vertical scale, a vertical one with
  // the horizontal scale; never thinner than one pixel.
  float length = std::sqrt(dx * dx + dy * dy);
  float nx = dx / length, ny = dy / length;
  float w = float(width);
  // The squared direction components add up to 1 and weight the two scales. For dx = 3, dy = 4,
  // width 3, scaleX 1 and scaleY 2, the first share is 6 x 0.36 = 2.16, cut to 2, the second 3 x
  // 0.64 = 1.92, and 3.92 gives 3 pixels. The inner truncation matters: without it the sum 4.08
  // would give 4.
  int pixels = truncate(float(truncate(w * renderState_.scaleY * (nx * nx))) +
                        w * renderState_.scaleX * (ny * ny));
  if (pixels < 1)
    pixels = 1;
  Shader* shader = c.w != 255.f || renderState_.alphaFactor != 1.f ? getSpriteAlphaPlainShader()
                                                                    : getSpritePlainShader();
  // The flush must come before add, which records shader, image and state only for the first
  // element of an empty batch; a mismatched element would be drawn with the settings of the
  // earlier ones.
  if (!drawBatch_.isCompatible(renderState_, GL1_DrawBatch::LINES, shader, nullptr, pixels))
    drawBatch_.flush();
  drawBatch_.add(colours, shader, GL1_DrawBatch::LINES, clip, nullptr, nullptr, pixels);
}

// Takes the same way as drawLine, with four corners. A rectangle of zero width or height is not
// filtered out and still queues its four vertices. The line width of 1 is a filler, as the batch
// compares it for lines only.
void GL1_Context::fillRect(uint32_t colour, int x, int y, int width, int height) {
  math::float2 corners[4];
  quadCorners(float(width), float(height), corners);
  math::float3 clip[4];
  if (!transformToClipSpace(float(x), float(y), 4, corners, clip, nullptr) ||
      !intersectsClipSpace(4, clip))
    return;
  math::float4 c = colourOf(colour);
  const math::float4 colours[4] = {c, c, c, c};
  Shader* shader = c.w != 255.f || renderState_.alphaFactor != 1.f ? getSpriteAlphaPlainShader()
                                                                    : getSpritePlainShader();
  if (!drawBatch_.isCompatible(renderState_, GL1_DrawBatch::QUADS, shader, nullptr, 1))
    drawBatch_.flush();
  drawBatch_.add(colours, shader, GL1_DrawBatch::QUADS, clip, nullptr, nullptr, 1);
}

// Fills a rectangle with a repeating image. mapping holds the repeat width and height in x and y,
// which must not be zero because su and sv divide by them, and an offset in logical pixels in z
// and w.
void GL1_Context::drawImage(Image* image, const math::float4& mapping, int x, int y, int width,
                            int height) {
  if (!image || !image->getTexture())
    return;
  math::float2 corners[4];
  quadCorners(float(width), float(height), corners);
  math::float3 clip[4];
  math::float2 logical[4];
  if (!transformToClipSpace(float(x), float(y), 4, corners, clip, logical) ||
      !intersectsClipSpace(4, clip))
    return;
  // The texture is fixed to the logical screen: one texture width spans
  // repeat width x image width / texture width logical pixels.
  Texture* texture = image->getTexture();
  // For an image 64 wide in a texture 128 wide and a repeat width of 256, the span is 0.5 x 256 =
  // 128 pixels, so su = 1/128 and logical x = 64 with no offset gives u = 0.5.
  float su = 1.f / ((float(image->getWidth()) / float(texture->getWidth())) * mapping.x);
  float sv = 1.f / ((float(image->getHeight()) / float(texture->getHeight())) * mapping.y);
  math::float2 uv[4];
  for (int i = 0; i < 4; ++i)
    uv[i] = math::float2((logical[i].x + mapping.z) * su, (logical[i].y + mapping.w) * sv);
  Shader* shader = image->getShader();
  statistics[Statistics::IMAGE_QUADS] += 1;
  if (!drawBatch_.isCompatible(renderState_, GL1_DrawBatch::TEXTURED_QUADS, shader, image, 1))
    drawBatch_.flush();
  drawBatch_.add(nullptr, shader, GL1_DrawBatch::TEXTURED_QUADS, clip, uv, image, 1);
}

void GL1_Context::drawImageQuad(GL1_Image* image, float x, float y, float width, float height,
                                const float* textureCoordinates) {
  const RenderState& s = renderState_;
  // Any rotation needs the full matrix, so such a quad leaves the short way here.
  if (s.angle != 0.f) {
    drawTransformedImageQuad(image, x, y, width, height, textureCoordinates);
    return;
  }
  // Screen-aligned: only translation and scale apply.
  const ClipScale* k = clipScaleFor(s);
  if (!k)
    return;
  const float kx = k->kx, ky = k->ky;
  float x0 = x + s.translationX, y0 = y + s.translationY;
  float left = x0 * kx - 1.f, right = (x0 + width) * kx - 1.f;
  float top = y0 * ky + 1.f, bottom = (y0 + height) * ky + 1.f;
  float minX, maxX, minY, maxY;
  order(left, right, minX, maxX);
  order(top, bottom, minY, maxY);
  // The vertical limits differ from intersectsClipSpace: a quad that only touches y = 1 is kept,
  // one that only touches y = -1 is dropped.
  if (maxX < -1.f || minX >= 1.f || minY > 1.f || maxY <= -1.f)
    return;
  // The quad joins the batch here while its shader is made; any other case,
  // and a batch to be grown, takes the call.
  Shader* shader = image->hasAlpha() ? spriteAlphaShader_.get() : spriteShader_.get();
  // The shader slot is read without filling it; while it is null, corners stays null and the
  // longer way below is taken.
  math::float3* corners =
      shader ? drawBatch_.joinTexturedQuad(s, shader, image, textureCoordinates) : nullptr;
  if (!corners) {
    addAlignedImageQuad(image, left, top, right, bottom, textureCoordinates);
    return;
  }
  // Counted here only for a joined quad, as addImageQuad does its own counting.
  statistics[Statistics::IMAGE_QUADS] += 1;
  rectangleCorners(left, top, right, bottom, corners);
}

void GL1_Context::drawTransformedImageQuad(GL1_Image* image, float x, float y, float width,
                                           float height, const float* textureCoordinates) {
  math::float2 corners[4];
  quadCorners(width, height, corners);
  math::float3 clip[4];
  if (transformToClipSpace(x, y, 4, corners, clip, nullptr) && intersectsClipSpace(4, clip))
    addImageQuad(image, clip, textureCoordinates);
}

// Makes no visibility test, because drawImageQuad has already made it with these same edges.
void GL1_Context::addAlignedImageQuad(GL1_Image* image, float left, float top, float right,
                                      float bottom, const float* textureCoordinates) {
  math::float3 clip[4];
  rectangleCorners(left, top, right, bottom, clip);
  addImageQuad(image, clip, textureCoordinates);
}

// Common end of the rotated and the aligned way. clip holds four corners, and textureCoordinates,
// when given, eight floats: a u, v pair for each corner in the order of quadCorners.
void GL1_Context::addImageQuad(GL1_Image* image, const math::float3* clip,
                               const float* textureCoordinates) {
  Shader* shader = imageShader(image->hasAlpha());
  statistics[Statistics::IMAGE_QUADS] += 1;
  math::float2 uv[4];
  if (textureCoordinates)
    for (int i = 0; i < 4; ++i)
      uv[i] = math::float2(textureCoordinates[2 * i], textureCoordinates[2 * i + 1]);
  if (!drawBatch_.isCompatible(renderState_, GL1_DrawBatch::TEXTURED_QUADS, shader, image, 1))
    drawBatch_.flush();
  drawBatch_.add(nullptr, shader, GL1_DrawBatch::TEXTURED_QUADS, clip,
                 textureCoordinates ? uv : nullptr, image, 1);
}

void GL1_Context::flushBatch() { drawBatch_.flush(); }

} // namespace gr
