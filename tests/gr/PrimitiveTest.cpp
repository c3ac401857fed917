/*
 * Checks the storage, conversion, drawing and buffer handling of primitives without drawing
 * anything: the context sits on a fake window and its OpenGL calls are recorded as text. Tests
 * create primitives through the fixture or the context's cache of dynamic ones, fill them, then
 * read elements back or compare the recorded calls. Clearing the record just before the step under
 * test keeps calls from creation and set-up out of the comparison. The state cache is looked at as
 * well, since a draw has to leave no array enabled and no buffer bound.
 */
#include "gr/GraphicsException.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;

namespace {

typedef VertexFormat VF;

// Builds a format from component and data format pairs; components not listed stay at what a new
// VertexFormat holds.
VF makeFormat(std::initializer_list<std::pair<VF::DataType, VF::DataFormat>> components) {
  VF f;
  for (const auto& c : components)
    f.setDataFormat(c.first, c.second);
  return f;
}

// Positions "V3_32", colours "V4_8", texture coordinates "V2_32".
const VF spriteFormat = makeFormat(
    {{VF::DT_POSITION, VF::DF_V3_32}, {VF::DT_DIFFUSE, VF::DF_V4_8}, {VF::DT_TEX0, VF::DF_V2_32}});

std::string str(int n) { return std::to_string(n); }

// A context on a fake 320 x 240 window, every OpenGL call recorded, with
// buffer names handed out.
class PrimitiveTest : public grtest::RecordedContextTest {
protected:
  PrimitiveTest() : RecordedContextTest(320, 240) {}
  void prepare() override { nameBuffers(); }

  // Defaults to client memory, so a test about buffer objects has to pass USAGE_STATIC itself.
  lang::Ptr<Primitive> make(int type, const VF& format, int vertices, int indices,
                            int usage = Primitive::USAGE_CLIENT) {
    return context->createPrimitive(type, format, vertices, indices, usage);
  }
};

} // namespace

TEST_F(PrimitiveTest, StorageLayout) {
  // The components lie one after another in a single block, not interleaved. Four vertices take 4
  // * 12 = 48 bytes of positions, 4 * 4 = 16 of colours up to 64 and 4 * 8 = 32 of texture
  // coordinates up to 96, where the indices begin.
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 4, 6);
  uint8_t* base;
  int stride;
  p->getVertexStream(VF::DT_POSITION, &base, &stride);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(stride, 12);
  const struct {
    VF::DataType component;
    long offset;
    int stride;
  } streams[] = {{VF::DT_DIFFUSE, 48, 4}, {VF::DT_TEX0, 64, 8}};
  for (const auto& s : streams) {
    SCOPED_TRACE(VF::toString(s.component));
    uint8_t* data;
    p->getVertexStream(s.component, &data, &stride);
    EXPECT_EQ(data - base, s.offset);
    EXPECT_EQ(stride, s.stride);
  }
  uint16_t* indices;
  p->getIndexStream(&indices, &stride);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(indices) - base, 96);
  EXPECT_EQ(stride, 2);
  // Starts as a valid pointer, so the null seen afterwards must have been written by the call for
  // the absent component.
  uint8_t* none = base;
  p->getVertexStream(VF::DT_NORMAL, &none, &stride);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(stride, 0);
  // Everything starts zeroed, ranges cover all, the format is aligned to 4.
  for (int i = 0; i < 96; ++i)
    ASSERT_EQ(base[i], 0);
  EXPECT_EQ(p->getVertexRangeEnd(), 4);
  EXPECT_EQ(p->getIndexRangeEnd(), 6);
  EXPECT_EQ(p->getVertexFormat().getComponentAlignment(), 4);
  EXPECT_TRUE(p->getVertexFormat() == spriteFormat);
  EXPECT_EQ(p->objectType(), ContextObject::OBJECT_PRIMITIVE);
}

TEST_F(PrimitiveTest, ElementsAreConvertedInAndOut) {
  VF format = makeFormat({{VF::DT_POSITION, VF::DF_V3_32},
                          {VF::DT_NORMAL, VF::DF_V3_16},
                          {VF::DT_DIFFUSE, VF::DF_V4_8},
                          {VF::DT_TEX1, VF::DF_V4_32}});
  lang::Ptr<Primitive> p = make(Primitive::PRIM_POINT, format, 3, 0);
  const math::float4 in[3] = {
      {1.5f, -2.f, 3.f, 9.f}, {255.f, 128.f, -129.f, 7.9f}, {-0.9f, 32767.f, 40000.f, 1e10f}};
  // Colours: integers truncated toward zero, wrapping at 8 bits.
  p->setDiffuseColors(0, in, 3);
  p->setNormals(0, in, 3);
  p->setPositions(0, in, 3);
  p->setTexCoords(0, 1, in, 3);
  math::float4 out[3];
  p->getDiffuseColors(0, out, 3);
  // Colour bytes are read back as signed values: 255 is stored as 0xFF and returns as -1, 128
  // returns as -128, -129 wraps to 127 and 7.9 is cut to 7.
  EXPECT_EQ(out[0], math::float4(1, -2, 3, 9));
  EXPECT_EQ(out[1], math::float4(-1, -128, 127, 7));
  EXPECT_EQ(out[2].x, 0.f);
  EXPECT_EQ(out[2].y, -1.f);
  p->getNormals(0, out, 3);
  // Three 16-bit values hold 255 and -129 unchanged, while 40000 wraps to 40000 - 65536 = -25536.
  // The format has no fourth value, so w reads as 0.
  EXPECT_EQ(out[1], math::float4(255, 128, -129, 0));
  EXPECT_EQ(out[2], math::float4(0, 32767, 40000 - 65536, 0));
  p->getPositions(0, out, 3);
  EXPECT_EQ(out[0], math::float4(1.5f, -2.f, 3.f, 0.f));
  // Layer 1 exists here without a layer 0, and its four floats return exactly.
  p->getTexCoords(0, 1, out, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(out[i], in[i]);
  uint8_t* colours;
  int stride;
  p->getVertexStream(VF::DT_DIFFUSE, &colours, &stride);
  // Byte 4 is the first value of the second colour. It reads as -1 through the getter, but the
  // stored byte is 0xFF, which OpenGL takes as full intensity because the colour array is declared
  // unsigned.
  EXPECT_EQ(colours[4], 0xFF);

  // From another format, into one element in the middle.
  const int16_t shorts[3] = {-5, 6, 700};
  // Three shorts are widened to the floats of vertex 1; vertex 2, read afterwards, must be
  // unchanged.
  p->setVertexData(VF::DT_POSITION, 1, shorts, VF::DF_V3_16, 1);
  p->getPositions(1, out, 1);
  EXPECT_EQ(out[0], math::float4(-5, 6, 700, 0));
  p->getPositions(2, out, 1);
  EXPECT_EQ(out[0], math::float4(-0.9f, 32767.f, 40000.f, 0.f));
}

TEST_F(PrimitiveTest, RangesOutsideTheCountsStoreNothingAndReadZeros) {
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 4, 4);
  const math::float4 ones[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  const int oneIndices[4] = {1, 1, 1, 1};
  p->setPositions(0, ones, 4);
  p->setIndices(0, oneIndices, 4);
  const math::float4 twos[4] = {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}};
  const int twoIndices[4] = {2, 2, 2, 2};
  // Unlike a palette's, these ranges are not cut to fit: {3, 2} stores nothing even though element
  // 3 exists. {5, 0} is empty but starts past the end, and the pairs with 2147483647 overflow an
  // int when first and count are added.
  const struct {
    int first, count;
  } bad[] = {{-1, 1}, {0, 5}, {4, 1}, {3, 2}, {5, 0}, {0, -1}, {2147483647, 2}, {1, 2147483647}};
  for (const auto& r : bad) {
    SCOPED_TRACE(str(r.first) + ", " + str(r.count));
    p->setPositions(r.first, twos, r.count);
    p->setIndices(r.first, twoIndices, r.count);
    p->setIndexData(r.first, twoIndices, 4, r.count);
    // Reads only where the count fits the four-element arrays below. They start out nonzero, so
    // the zeros prove that the getters write the whole output for a bad range, even for {3, 2},
    // whose first element holds ones.
    if (r.count > 0 && r.count <= 4) {
      math::float4 out[4] = {twos[0], twos[0], twos[0], twos[0]};
      p->getPositions(r.first, out, r.count);
      int indicesOut[4] = {9, 9, 9, 9};
      p->getIndices(r.first, indicesOut, r.count);
      for (int i = 0; i < r.count; ++i) {
        EXPECT_EQ(out[i], math::float4());
        EXPECT_EQ(indicesOut[i], 0);
      }
    }
  }
  math::float4 out[4];
  // After every rejected store the ones are still there; w is 0 because positions keep three
  // values.
  p->getPositions(0, out, 4);
  for (const math::float4& v : out)
    EXPECT_EQ(v, math::float4(1, 1, 1, 0));
  int indicesOut[4];
  p->getIndices(0, indicesOut, 4);
  for (int i : indicesOut)
    EXPECT_EQ(i, 1);
  // Absent components and layers: nothing stored, zeros read.
  p->setNormals(0, twos, 4);
  p->setTexCoords(0, 4, twos, 4);
  p->setVertexData(VF::DataType(12), 0, twos, VF::DF_V4_32, 4);
  p->getNormals(0, out, 4);
  EXPECT_EQ(out[3], math::float4());
  // Given a nonzero value first, so that the zero read from the missing layer 7 is known to be
  // written.
  out[0] = twos[0];
  p->getTexCoords(0, 7, out, 1);
  EXPECT_EQ(out[0], math::float4());
}

TEST_F(PrimitiveTest, IndexWidths) {
  // With 8000 vertices the largest index that names one is 7999.
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 8000, 3);
  const uint8_t bytes[3] = {1, 200, 255};
  const uint16_t shorts[3] = {2, 7999, 8000};
  // Only the low 16 bits are kept: 70000 - 65536 = 4464 and 65536 + 7 gives 7.
  const uint32_t words[3] = {70000, 65536 + 7, 0xFFFFFFFFu};
  const struct {
    const void* data;
    int width;
    int expected[3];
  } cases[] = {
      {bytes, 1, {1, 200, 255}},
      {shorts, 2, {2, 7999, 0}}, // 8000 names no vertex
      {words, 4, {4464, 7, 0}},  // low 16 bits; 65535 names no vertex
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Each case overwrites the same three indices, so the 4-byte case leaves 4464 in the first
    // place for the checks after the loop.
    p->setIndexData(0, c.data, c.width, 3);
    int out[3];
    p->getIndices(0, out, 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.expected, c.expected + 3));
  }
  // Other widths store nothing.
  p->setIndexData(0, bytes, 3, 1);
  p->setIndexData(0, bytes, 0, 1);
  int out[3];
  p->getIndices(0, out, 3);
  // Still the value of the last case: widths 3 and 0 changed nothing.
  EXPECT_EQ(out[0], 4464);
  const int ints[2] = {-1, 65536 + 5};
  // Stores from index 1 on, so the first index keeps its value. The low 16 bits of -1 are 65535,
  // past the 8000 vertices, and those of 65536 + 5 are 5.
  p->setIndices(1, ints, 2);
  p->getIndices(0, out, 3);
  EXPECT_EQ(out[1], 0); // 65535 names no vertex
  EXPECT_EQ(out[2], 5);
}

TEST_F(PrimitiveTest, CountsAreChecked) {
  // One above the limit, a negative count and a huge one are all refused at creation, before a
  // primitive exists.
  for (int indices : {Primitive::MAX_INDICES + 1, -1, 1 << 30}) {
    SCOPED_TRACE(indices);
    EXPECT_THROW(make(Primitive::PRIM_TRI, spriteFormat, 4, indices), GraphicsException);
  }
  EXPECT_THROW(make(Primitive::PRIM_TRI, spriteFormat, -4, 0), GraphicsException);
  // The types 6 and -1 name no kind of primitive and are refused like a bad count.
  EXPECT_THROW(make(6, spriteFormat, 4, 0), GraphicsException);
  EXPECT_THROW(make(-1, spriteFormat, 4, 0), GraphicsException);
  // The largest index count, 65535, is accepted, together with 65536 vertices, as many as a 16-bit
  // index can tell apart.
  lang::Ptr<Primitive> big = make(Primitive::PRIM_TRI, spriteFormat, 65536, 65535);
  EXPECT_EQ(big->getIndexRangeEnd(), 65535);
  // Index ranges are 16-bit values.
  big->setIndexRangeEnd(65536 + 3);
  // The low 16 bits of 65539.
  EXPECT_EQ(big->getIndexRangeEnd(), 3);
  // Sizes whose storage cannot exist run out of memory instead of wrapping.
  VF wide = makeFormat({{VF::DT_POSITION, VF::DF_V4_32}, {VF::DT_TEX0, VF::DF_V4_32}});
  // Two components of 16 bytes over 2^30 vertices need 2^35 bytes, a size whose low 32 bits are
  // all zero; computed in 32 bits it would pass for an empty block.
  EXPECT_THROW(make(Primitive::PRIM_POINT, wide, 1 << 30, 0), lang::OutOfMemoryException);
}

TEST_F(PrimitiveTest, TexCoordScaleBias) {
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 3, 0);
  EXPECT_TRUE(p->isTexCoordScaleBiasIdentity());
  // The setter returns whether the new value is the identity. That is (1, 0, 0, 0) exactly: a w of
  // 1 already makes it something else.
  EXPECT_FALSE(p->setTexCoordScaleBias(math::float4(2, 0.5f, 0, 0)));
  EXPECT_FALSE(p->isTexCoordScaleBiasIdentity());
  EXPECT_FALSE(p->setTexCoordScaleBias(math::float4(1, 0, 0, 1)));
  EXPECT_TRUE(p->setTexCoordScaleBias(math::float4(1, 0, 0, 0)));
  // The scale and bias of positions is kept apart from that of texture coordinates and also starts
  // as the identity.
  EXPECT_EQ(p->getPositionScaleBias(), math::float4(1, 0, 0, 0));
  p->setPositionScaleBias(math::float4(3, 4, 5, 6));
  EXPECT_EQ(p->getPositionScaleBias(), math::float4(3, 4, 5, 6));
  p->setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4.f);
  EXPECT_EQ(p->getBoundBoxMin().y, -2.f);
  EXPECT_EQ(p->getBoundBoxMax().z, 3.f);
  EXPECT_EQ(p->getBoundRadius(), 4.f);
}

TEST_F(PrimitiveTest, UsedBones) {
  VF skinned = makeFormat({{VF::DT_POSITION, VF::DF_V3_32},
                           {VF::DT_BONEWEIGHTS, VF::DF_V4_32},
                           {VF::DT_BONEINDICES, VF::DF_V4_8}});
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, skinned, 3, 0);
  // A bone counts as used only where its weight is not zero. In the first vertex 7 and 3 count,
  // while 9 and 0 have no weight and are left out.
  const math::float4 weights[3] = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}};
  // Bones out of 0 to 254 (including what the 8-bit format wraps to a
  // negative number) are never marked.
  const math::float4 bones[3] = {{7, 3, 9, 0}, {3, 7, 7, 7}, {7, -1, 200, 254}};
  p->setBoneWeights(0, weights, 3);
  p->setBoneIndices(0, bones, 3);
  // Gathers the used bones in ascending order and then rewrites the indices in the vertices as
  // places in that list. The third vertex's 200 and 254 become -56 and -2 in signed bytes, so only
  // 3 and 7 remain.
  p->buildUsedBones();
  ASSERT_EQ(p->getUsedBoneCount(), 2);
  EXPECT_EQ(p->getUsedBones()[0], 3);
  EXPECT_EQ(p->getUsedBones()[1], 7);
  math::float4 out[3];
  p->getBoneIndices(0, out, 3);
  // 7 is now place 1 and 3 place 0; bones not in the list become 0. In the next vertex the 7s turn
  // into 1 although they have no weight there, because 7 is in the list on account of other
  // vertices.
  EXPECT_EQ(out[0], math::float4(1, 0, 0, 0));
  EXPECT_EQ(out[1], math::float4(0, 1, 1, 1));
  EXPECT_EQ(out[2], math::float4(1, 0, 0, 0));

  // The same with room for larger numbers.
  VF wide = makeFormat({{VF::DT_BONEWEIGHTS, VF::DF_V4_32}, {VF::DT_BONEINDICES, VF::DF_V4_32}});
  lang::Ptr<Primitive> q = make(Primitive::PRIM_POINT, wide, 2, 0);
  const math::float4 w2[2] = {{1, 1, 1, 1}, {1, 1, 0, 1}};
  // With float indices 254 is in range, but 255, 1000 and NaN are not. -0.5 is truncated to bone 0
  // and 12.9 to 12; 5 has weight 0 and -3 is negative.
  const math::float4 b2[2] = {{254, 255, 1000, NAN}, {-0.5f, 12.9f, 5, -3}};
  q->setBoneWeights(0, w2, 2);
  q->setBoneIndices(0, b2, 2);
  q->buildUsedBones();
  ASSERT_EQ(q->getUsedBoneCount(), 3);
  EXPECT_EQ(std::vector<int>(q->getUsedBones(), q->getUsedBones() + 3),
            (std::vector<int>{0, 12, 254}));
  q->getBoneIndices(0, out, 2);
  // 254 is the third of 0, 12 and 254, so it becomes 2. In the second vertex 0 stays 0, 12 becomes
  // 1, and the unused 5 and -3 become 0.
  EXPECT_EQ(out[0], math::float4(2, 0, 0, 0));
  EXPECT_EQ(out[1], math::float4(0, 1, 0, 0));

  // setUsedBones copies; nothing, or a count of 0, leaves none.
  const uint8_t palette[3] = {4, 5, 6};
  q->setUsedBones(palette, 3);
  // A different address shows that the primitive holds its own copy and does not depend on the
  // caller's array.
  EXPECT_NE(q->getUsedBones(), palette);
  EXPECT_EQ(q->getUsedBones()[2], 6);
  q->setUsedBones(palette, 0);
  EXPECT_EQ(q->getUsedBoneCount(), 0);
  EXPECT_EQ(q->getUsedBones(), nullptr);
  // Without bone indices nothing happens.
  lang::Ptr<Primitive> plain = make(Primitive::PRIM_TRI, spriteFormat, 3, 0);
  plain->buildUsedBones();
  EXPECT_EQ(plain->getUsedBoneCount(), 0);
}

TEST_F(PrimitiveTest, DynamicPrimitivesAreCachedFirstFit) {
  // Counts are rounded up to a multiple of 32, 40 to 64 and 70 to 96, so that later requests of a
  // similar size can share a primitive.
  Primitive* a = context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 40, 0);
  EXPECT_EQ(a->getVertexCount(), 64);
  EXPECT_EQ(a->getIndexCount(), 0);
  // 50 vertices fit into the 64 of the first primitive, so the same one comes back.
  EXPECT_EQ(context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 50, 0), a);
  Primitive* b = context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 70, 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->getVertexCount(), 96);
  // Smaller requests take the first that fits.
  EXPECT_EQ(context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 1, 0), a);
  // Another type, format or index count is another primitive.
  VF other = spriteFormat;
  // Dropping the texture coordinates makes a format that differs in its components.
  other.setDataFormat(VF::DT_TEX0, VF::DF_NONE);
  Primitive* c = context->getDynamicPrimitive(Primitive::PRIM_LINE, spriteFormat, 10, 0);
  Primitive* d = context->getDynamicPrimitive(Primitive::PRIM_TRI, other, 10, 0);
  // 33 indices round up to 64. The primitives made before this one have no indices, so none of
  // them can serve.
  Primitive* e = context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 10, 33);
  EXPECT_NE(c, a);
  EXPECT_NE(d, a);
  EXPECT_NE(e, a);
  EXPECT_EQ(e->getIndexCount(), 64);
  EXPECT_EQ(e->getVertexCount(), 32);
  // Alignments do not count in the comparison.
  VF aligned = spriteFormat;
  aligned.setComponentAlignment(16);
  EXPECT_EQ(context->getDynamicPrimitive(Primitive::PRIM_TRI, aligned, 2, 0), a);
  // Rounding keeps within the index limit.
  Primitive* f = context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 3, 65530);
  // 65530 would round up to 65536, one more than the limit, so the count stops at 65535. A request
  // for 65536 itself is refused.
  EXPECT_EQ(f->getIndexCount(), 65535);
  EXPECT_THROW(context->getDynamicPrimitive(Primitive::PRIM_TRI, spriteFormat, 3, 65536),
               GraphicsException);
  // Client memory: no buffer objects.
  EXPECT_EQ(grtest::BufferNames::made, 0);
  // createPrimitive caches nothing.
  lang::Ptr<Primitive> g = make(Primitive::PRIM_TRI, spriteFormat, 64, 0);
  // The sizes match the first cached primitive, yet a new one is made.
  EXPECT_NE(g.get(), a);
  EXPECT_EQ(g->getVertexCount(), 64);
}

TEST_F(PrimitiveTest, ClientDrawsAndStatistics) {
  // Four vertices of a strip make 4 - 2 = 2 triangles, the number expected in the statistics.
  lang::Ptr<Primitive> strip = make(Primitive::PRIM_TRISTRIP, spriteFormat, 4, 0);
  lang::Ptr<Shader> shader = context->createShader("sprite", 0);
  strip->setShader(shader);
  EXPECT_EQ(strip->getShader(), shader.get());
  strip->render();
  // Every array is enabled and given its pointer before the draw, and disabled after it. The
  // strides 12, 4 and 8 are those of separate components, and p stands for an address in the
  // recorded text.
  std::vector<std::string> expected = {
      call("EnableClientState", {GL_VERTEX_ARRAY}),
      "VertexPointer(3, " + str(GL_FLOAT) + ", 12, p)",
      call("EnableClientState", {GL_COLOR_ARRAY}),
      "ColorPointer(4, " + str(GL_UNSIGNED_BYTE) + ", 4, p)",
      call("EnableClientState", {GL_TEXTURE_COORD_ARRAY}),
      "TexCoordPointer(2, " + str(GL_FLOAT) + ", 8, p)",
      call("DrawArrays", {GL_TRIANGLE_STRIP, 0, 4}),
      call("DisableClientState", {GL_VERTEX_ARRAY}),
      call("DisableClientState", {GL_COLOR_ARRAY}),
      call("DisableClientState", {GL_TEXTURE_COORD_ARRAY}),
  };
  // The whole record is compared, so any further call, such as a buffer bind or a matrix load,
  // would fail here.
  EXPECT_EQ(gl.calls(), expected);
  EXPECT_EQ(context->statistics[Context::Statistics::VERTICES], 4);
  EXPECT_EQ(context->statistics[Context::Statistics::PRIMITIVES], 2);
  EXPECT_EQ(context->statistics[Context::Statistics::DRAW_CALLS], 1);

  // Starts the counts again, since they add up from draw to draw.
  context->statistics.reset();
  lang::Ptr<Primitive> list = make(Primitive::PRIM_TRI, spriteFormat, 4, 6);
  gl.clear();
  list->render();
  EXPECT_EQ(gl.named("DrawElements"),
            std::vector<std::string>{"DrawElements(" + str(GL_TRIANGLES) + ", 6, " +
                                     str(GL_UNSIGNED_SHORT) + ", p)"});
  // Counts the 4 vertices and not the 6 indices; the two primitives come from 6 / 3.
  EXPECT_EQ(context->statistics[Context::Statistics::VERTICES], 4);
  EXPECT_EQ(context->statistics[Context::Statistics::PRIMITIVES], 2);
  EXPECT_EQ(context->statistics[Context::Statistics::DRAW_CALLS], 1);
}

TEST_F(PrimitiveTest, DrawRangesStayWithinTheCounts) {
  // The begin is raised to 0 and the end lowered to the 10 vertices, so -5..2 draws 2 vertices and
  // 0..100 draws 10. An empty or reversed range draws nothing. The 4 in the text is GL_TRIANGLES;
  // a range is not rounded to whole triangles, as 1..3 shows.
  const struct {
    int begin, end;
    std::string draw; // "" for no draw
  } vertexRanges[] = {
      {1, 3, "DrawArrays(4, 1, 2)"},
      {0, 100, "DrawArrays(4, 0, 10)"},
      {-5, 2, "DrawArrays(4, 0, 2)"},
      {6, 6, ""},
      {8, 3, ""},
      {20, 30, ""},
  };
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 10, 0);
  for (const auto& r : vertexRanges) {
    SCOPED_TRACE(str(r.begin) + ".." + str(r.end));
    // Both ends are set for each case, so nothing of the previous range is left in the shared
    // primitive.
    p->setVertexRangeBegin(r.begin);
    p->setVertexRangeEnd(r.end);
    gl.clear();
    p->render();
    EXPECT_EQ(gl.named("DrawArrays"),
              r.draw.empty() ? std::vector<std::string>() : std::vector<std::string>{r.draw});
  }
  // The same rules over 9 indices: 0..60 is cut to 9, and 9..12 begins at the end and has nothing
  // to draw. 5123 is GL_UNSIGNED_SHORT.
  const struct {
    int begin, end;
    std::string draw;
  } indexRanges[] = {
      {3, 6, "DrawElements(4, 3, 5123, p)"},
      {0, 60, "DrawElements(4, 9, 5123, p)"},
      {9, 12, ""},
      {6, 3, ""},
  };
  lang::Ptr<Primitive> q = make(Primitive::PRIM_TRI, spriteFormat, 10, 9);
  for (const auto& r : indexRanges) {
    SCOPED_TRACE(str(r.begin) + ".." + str(r.end));
    q->setIndexRangeBegin(r.begin);
    q->setIndexRangeEnd(r.end);
    gl.clear();
    q->render();
    EXPECT_EQ(gl.named("DrawElements"),
              r.draw.empty() ? std::vector<std::string>() : std::vector<std::string>{r.draw});
  }
  // Indices without vertices draw nothing.
  lang::Ptr<Primitive> empty = make(Primitive::PRIM_TRI, spriteFormat, 0, 3);
  gl.clear();
  empty->render();
  EXPECT_TRUE(gl.named("DrawElements").empty());
}

TEST_F(PrimitiveTest, ComponentArrayTypes) {
  // In the expected text 5126 is GL_FLOAT, 5122 GL_SHORT, 5120 GL_BYTE and 5121 GL_UNSIGNED_BYTE.
  // Strides are rounded up to the format's alignment of 4: a single 16-bit value steps by 4 and
  // not 2, and three 8-bit values step by 4 and not 3.
  const struct {
    VF::DataType component;
    VF::DataFormat format;
    std::string pointer; // "" when OpenGL 1 has no array for it
  } cases[] = {
      {VF::DT_POSITION, VF::DF_V2_32, "VertexPointer(2, 5126, 8, p)"},
      {VF::DT_POSITION, VF::DF_V4_16, "VertexPointer(4, 5122, 8, p)"},
      {VF::DT_POSITION, VF::DF_V3_16F, "VertexPointer(3, 5122, 8, p)"},
      {VF::DT_POSITION, VF::DF_V3_8, ""},
      {VF::DT_POSITION, VF::DF_S_32, ""},
      {VF::DT_NORMAL, VF::DF_V3_8, "NormalPointer(5120, 4, p)"},
      {VF::DT_NORMAL, VF::DF_V3_32, "NormalPointer(5126, 12, p)"},
      {VF::DT_NORMAL, VF::DF_V2_32, ""},
      {VF::DT_DIFFUSE, VF::DF_V4_8, "ColorPointer(4, 5121, 4, p)"},
      {VF::DT_DIFFUSE, VF::DF_V4_32, "ColorPointer(4, 5126, 16, p)"},
      {VF::DT_DIFFUSE, VF::DF_V4_5, ""},
      {VF::DT_TEX0, VF::DF_S_32, "TexCoordPointer(1, 5126, 4, p)"},
      {VF::DT_TEX2, VF::DF_V2_16, "TexCoordPointer(2, 5122, 4, p)"},
      {VF::DT_TEX1, VF::DF_S_16, "TexCoordPointer(1, 5122, 4, p)"},
      {VF::DT_TEX3, VF::DF_V2_8, ""},
      {VF::DT_SPECULAR, VF::DF_V4_8, ""},
      {VF::DT_TANGENT, VF::DF_V3_32, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(VF::toString(c.component)) + " " + VF::toString(c.format));
    VF format;
    format.setDataFormat(c.component, c.format);
    lang::Ptr<Primitive> p = make(Primitive::PRIM_POINT, format, 2, 0);
    // Restored before the record is cleared, so whatever calls this makes do not count towards the
    // case.
    restoreStateCache();
    gl.clear();
    p->render();
    std::vector<std::string> pointers;
    // Collects the pointer calls of all arrays, so a component sent to the wrong array shows up
    // too.
    for (const std::string& call : gl.calls())
      if (call.find("Pointer(") != std::string::npos)
        pointers.push_back(call);
    EXPECT_EQ(pointers,
              c.pointer.empty() ? std::vector<std::string>() : std::vector<std::string>{c.pointer});
    // A component without an array must not enable one either, or OpenGL would read through a
    // pointer that this draw never set.
    EXPECT_EQ(gl.named("EnableClientState").size(), c.pointer.empty() ? 0u : 1u);
    EXPECT_FALSE(stateCache().vertexArray || stateCache().normalArray || stateCache().colorArray);
    for (bool on : stateCache().texCoordArray)
      EXPECT_FALSE(on);
  }
}

TEST_F(PrimitiveTest, TextureLayersLoadTheirMatricesAndLeaveNoArrayOn) {
  VF format = makeFormat(
      {{VF::DT_POSITION, VF::DF_V3_32}, {VF::DT_TEX0, VF::DF_V2_32}, {VF::DT_TEX1, VF::DF_V2_32}});
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, format, 3, 0);
  // The order is scale, u offset, v offset; the fourth value does not appear in the matrix.
  p->setTexCoordScaleBias(math::float4(2, 0.5f, 0.25f, 0));
  p->render();
  // (u, v) -> (2u + 0.5, 2v + 0.25), loaded on both units.
  const std::string matrix = "LoadMatrixf(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5, 0.25, 0, 1)";
  EXPECT_EQ(gl.named("LoadMatrixf"), (std::vector<std::string>{matrix, matrix}));
  // Two matrices are loaded but the mode is sent once, because the state cache drops calls that
  // change nothing.
  EXPECT_EQ(gl.named("MatrixMode"),
            std::vector<std::string>{call("MatrixMode", {GL_TEXTURE})});
  // Unit 0 is active at the start, so only the step to unit 1 is sent.
  EXPECT_EQ(gl.named("ActiveTexture"),
            std::vector<std::string>{call("ActiveTexture", {GL_TEXTURE1})});
  EXPECT_FALSE(stateCache().texCoordArray[0]);
  EXPECT_FALSE(stateCache().texCoordArray[1]);
  // One for the positions and one for each of the two texture layers.
  EXPECT_EQ(gl.named("DisableClientState").size(), 3u);
  // Back to the identity: the cache sends the identity once per unit.
  p->setTexCoordScaleBias(math::float4(1, 0, 0, 0));
  gl.clear();
  p->render();
  // Both units still hold the scaled matrix, so each gets the identity once. The render after this
  // one finds it in place and sends nothing.
  EXPECT_EQ(gl.named("LoadMatrixf").size(), 2u);
  gl.clear();
  p->render();
  EXPECT_TRUE(gl.named("LoadMatrixf").empty());
}

TEST_F(PrimitiveTest, BufferObjectsAreFilledOnUnlock) {
  // The stores are created together with the primitive, before any lock.
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 4, 6, Primitive::USAGE_STATIC);
  // One buffer per component and one for the indices, each given a store.
  EXPECT_EQ(grtest::BufferNames::made, 4);
  // The index buffer comes first, 6 * 2 = 12 bytes, then positions, colours and texture
  // coordinates with 4 vertices each: 48, 16 and 32 bytes.
  EXPECT_EQ(
      gl.named("BufferData"),
      (std::vector<std::string>{
          "BufferData(" + str(GL_ELEMENT_ARRAY_BUFFER) + ", 12, p, " + str(GL_STATIC_DRAW) + ")",
          "BufferData(" + str(GL_ARRAY_BUFFER) + ", 48, p, " + str(GL_STATIC_DRAW) + ")",
          "BufferData(" + str(GL_ARRAY_BUFFER) + ", 16, p, " + str(GL_STATIC_DRAW) + ")",
          "BufferData(" + str(GL_ARRAY_BUFFER) + ", 32, p, " + str(GL_STATIC_DRAW) + ")"}));
  // A write lock that names no part covers everything, three components and the indices. Adding
  // LOCK_VERTICES leaves the indices out, and without LOCK_WRITE nothing is sent.
  const struct {
    int flags;
    size_t uploads;
  } locks[] = {{Primitive::LOCK_WRITE, 4},
               {Primitive::LOCK_READ | Primitive::LOCK_WRITE, 4},
               {Primitive::LOCK_WRITE | Primitive::LOCK_VERTICES, 3},
               {Primitive::LOCK_READ, 0},
               {0, 0}};
  for (const auto& l : locks) {
    SCOPED_TRACE(l.flags);
    p->lock(l.flags);
    // Cleared between the two calls, so only uploads made by the unlock are counted.
    gl.clear();
    p->unlock();
    EXPECT_EQ(gl.named("BufferData").size(), l.uploads);
    // Nothing stays bound.
    EXPECT_EQ(stateCache().arrayBuffer, 0u);
    EXPECT_EQ(stateCache().elementArrayBuffer, 0u);
    // The flags go with the unlock.
    gl.clear();
    // A second unlock without a lock finds no flags and must not upload again.
    p->unlock();
    EXPECT_TRUE(gl.named("BufferData").empty());
  }
  // Client primitives upload nothing.
  lang::Ptr<Primitive> client = make(Primitive::PRIM_TRI, spriteFormat, 4, 6);
  client->lock(Primitive::LOCK_WRITE);
  gl.clear();
  client->unlock();
  // Stricter than the checks above: no call of any kind, not even a bind.
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(PrimitiveTest, PrimitivesOutlivingTheContextCallNoOpenGL) {
  // One primitive with buffer objects and one in client memory, both held by the test beyond the
  // life of the context.
  lang::Ptr<Primitive> p = make(Primitive::PRIM_TRI, spriteFormat, 4, 6, Primitive::USAGE_STATIC);
  lang::Ptr<Primitive> q = make(Primitive::PRIM_TRI, spriteFormat, 4, 6);
  lang::Ptr<Shader> s = context->createShader("sprite", 0);
  p->setShader(s);
  gl.clear();
  // Destroys the context while the primitives and the shader are still referenced.
  context.reset();
  // The buffers went while the context was there.
  EXPECT_EQ(gl.named("DeleteBuffers").size(), 4u);
  gl.clear();
  // From here on, locking, unlocking and rendering must still return normally but do nothing in
  // OpenGL.
  p->lock(Primitive::LOCK_WRITE);
  p->unlock();
  p->render();
  q->render();
  // Dropping the last references must not delete the buffers a second time, when there is no
  // context left to do it in.
  p.reset();
  q.reset();
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(PrimitiveTest, SortingShadersRewriteBufferObjectsBeforeDrawing) {
  // Sort modes 1, 2 and 4 make a render rewrite every buffer of a triangle list: four with
  // indices, three without. Mode 0 rewrites none, nor do lists with fewer than three vertices or
  // indices, which hold no whole triangle, nor strips.
  const struct {
    int type, vertices, indices, sortMode;
    size_t uploads;
  } cases[] = {
      {Primitive::PRIM_TRI, 4, 6, 1, 4},      {Primitive::PRIM_TRI, 4, 6, 4, 4},
      {Primitive::PRIM_TRI, 4, 6, 0, 0},      {Primitive::PRIM_TRI, 3, 0, 2, 3},
      {Primitive::PRIM_TRI, 2, 0, 2, 0},      {Primitive::PRIM_TRI, 4, 2, 1, 0},
      {Primitive::PRIM_TRISTRIP, 4, 6, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(str(c.type) + " " + str(c.vertices) + " " + str(c.indices) + " " +
                 str(c.sortMode));
    lang::Ptr<Primitive> p =
        make(c.type, spriteFormat, c.vertices, c.indices, Primitive::USAGE_STATIC);
    lang::Ptr<Shader> s = context->createShader("sprite-alpha", 0);
    s->setSortMode(c.sortMode);
    p->setShader(s);
    // Creation has just filled the buffers once; clearing the record leaves only the uploads made
    // by the render. No lock is taken here, so they come from the render alone.
    gl.clear();
    p->render();
    EXPECT_EQ(gl.named("BufferData").size(), c.uploads);
    // Set back so that no case leaves its sort mode behind on the shader.
    s->setSortMode(0);
  }
}
