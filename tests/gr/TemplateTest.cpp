/*
 * Begins the built-in shader templates on a real context and asks OpenGL itself which state they
 * left, rather than trusting the cache. The first test runs the whole table in several orders, so
 * that state left over from one template shows up in the next. The second follows a single texture
 * through shaders: who holds a reference to it, and on which unit it gets bound. In both,
 * parameters are set before begin(), and the state is read before end().
 */
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Texture.h"
#include "gr/support/GLRecorder.h"
#include "gr/support/RealContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;
using gl1::gl;
using grtest::integer;

namespace {

// What each built-in template sets, as OpenGL reports it after begin and
// pass 0.
struct Expected {
  const char* name;
  // Also decides the current colour expected after begin: DIFFUSEC when true, white when false.
  bool colourMaterial;
  bool lit;
  // Stands for both units, since the first test gives each shader a base texture and a mask.
  bool textured;
  // Covers the depth test and the depth write mask, which the templates switch together.
  bool depth;
  bool culling;
  GLenum blendSrc; // GL_ONE, GL_ZERO: no blending
  GLenum blendDst;
};

// The first test picks rows by index 0 to 11, so a row added here also needs its loop limit
// raised.
const Expected templates[] = {
    {"unlit-plain", true, false, false, true, true, GL_ONE, GL_ZERO},
    {"unlit-tex", false, false, true, true, true, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", false, false, true, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", true, true, false, true, true, GL_ONE, GL_ZERO},
    {"diff-tex", false, true, true, true, true, GL_ONE, GL_ZERO},
    {"diff-tex-alpha", true, true, false, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", false, false, true, false, false, GL_ONE, GL_ZERO},
    {"sprite-alpha", false, false, true, false, false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", false, false, true, false, false, GL_SRC_ALPHA,
     GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", true, false, false, false, false, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", true, false, false, false, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", true, false, false, false, true, GL_ONE, GL_ZERO},
};

bool enabled(GLenum capability) { return gl.IsEnabled(capability) == GL_TRUE; }

// GL_TEXTURE_2D and its binding on unit; leaves unit 1 active, as begin does.
void unitState(int unit, bool& on, GLint& binding) {
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  on = enabled(GL_TEXTURE_2D);
  binding = integer(GL_TEXTURE_BINDING_2D);
  // These direct calls bypass setActiveTextureCached, so the cache never learns of them. Ending on
  // a unit other than the one begin left would make it skip a switch that is needed later.
  gl.ActiveTexture(GL_TEXTURE1);
}

lang::Ptr<Texture> makeTexture(Context& context) {
  lang::Ptr<Texture> t =
      context.createTexture(4, 4, 0, SurfaceFormat(SurfaceFormat::A8R8G8B8), 0, 0);
  return t;
}

class TemplateTest : public grtest::RealContextTest {
protected:
  TemplateTest() : RealContextTest(32, 32) {}
};

} // namespace

TEST_F(TemplateTest, BeginSetsTheStateOfTheTemplateTable) {
  GL1_Context& context = real.context();
  lang::Ptr<Texture> base = makeTexture(context);
  lang::Ptr<Texture> mask = makeTexture(context);
  GLuint baseName = static_cast<GL1_Texture&>(*base).textureName();
  GLuint maskName = static_cast<GL1_Texture&>(*mask).textureName();
  // The two names must differ from each other and from 0; otherwise the binding checks could not
  // tell the units apart, or a texture from none.
  ASSERT_NE(baseName, 0u);
  ASSERT_NE(maskName, baseName);

  std::vector<int> order;
  for (int i = 0; i < 12; ++i)
    order.push_back(i);
  // Every template after every kind of predecessor: forward, backward, shuffled.
  std::vector<int> runs = order;
  // The backward run starts with the template that ended the forward one, so a template following
  // itself is covered as well. With three shuffles of 12 this makes 60 runs.
  runs.insert(runs.end(), order.rbegin(), order.rend());
  // A fixed seed keeps the order the same from run to run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int k = 0; k < 3; ++k) {
    std::shuffle(order.begin(), order.end(), random);
    runs.insert(runs.end(), order.begin(), order.end());
  }

  for (size_t run = 0; run < runs.size(); ++run) {
    const Expected& e = templates[runs[run]];
    SCOPED_TRACE(e.name);
    lang::Ptr<Shader> shader = context.createShader(e.name, 0);
    // Alternating widths make every begin change the line width. Each template gets both: the last
    // one has 3 in run 11 and 1 in run 12, where the backward order starts.
    float width = run % 2 ? 3.f : 1.f;
    shader->setFloat("LINE_WIDTH", width);
    shader->setVector("DIFFUSEC", math::float4(0.25f, 0.5f, 0.75f, 1.f));
    // Set for untextured templates too, so that a binding of 0 below shows they ignore the
    // textures.
    shader->setTexture("BASEMAP", base);
    shader->setTexture("BASEMAP1", mask);
    // Made after the parameters are set, so the TexEnvi count covers only begin() and beginPass().
    grtest::GLRecorder record(true);
    ASSERT_EQ(shader->begin(), 1);
    shader->beginPass(0);

    EXPECT_EQ(enabled(GL_COLOR_MATERIAL), e.colourMaterial);
    GLfloat colour[4];
    gl.GetFloatv(GL_CURRENT_COLOR, colour);
    std::vector<float> expectedColour = e.colourMaterial
                                            ? std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}
                                            : std::vector<float>{1.f, 1.f, 1.f, 1.f};
    EXPECT_EQ(std::vector<float>(colour, colour + 4), expectedColour);
    EXPECT_EQ(enabled(GL_LIGHTING), e.lit);
    if (e.lit) {
      EXPECT_TRUE(enabled(GL_LIGHT0));
    }

    // Has to be checked before unitState, which always leaves unit 1 active itself.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    bool on;
    GLint binding;
    unitState(0, on, binding);
    EXPECT_EQ(on, e.textured);
    EXPECT_EQ(binding, e.textured ? GLint(baseName) : 0);
    unitState(1, on, binding);
    EXPECT_EQ(on, e.textured);
    EXPECT_EQ(binding, e.textured ? GLint(maskName) : 0);
    // The second unit's combiner is stated on every begin of a two-texture shader.
    EXPECT_EQ(record.named("TexEnvi").size(), e.textured ? 4u : 0u);

    bool blends = !(e.blendSrc == GL_ONE && e.blendDst == GL_ZERO);
    EXPECT_EQ(enabled(GL_BLEND), blends);
    // Factors and depth function are compared only while in use; a template that switches them off
    // may leave older values standing.
    if (blends) {
      EXPECT_EQ(integer(GL_BLEND_SRC), GLint(e.blendSrc));
      EXPECT_EQ(integer(GL_BLEND_DST), GLint(e.blendDst));
    }
    EXPECT_EQ(enabled(GL_DEPTH_TEST), e.depth);
    if (e.depth) {
      EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    }
    GLboolean depthMask = GL_FALSE;
    gl.GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask == GL_TRUE, e.depth);
    EXPECT_EQ(enabled(GL_CULL_FACE), e.culling);
    GLfloat lineWidth = 0.f;
    gl.GetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, width);
    EXPECT_TRUE(enabled(GL_NORMALIZE));
    EXPECT_FALSE(enabled(GL_DITHER));

    shader->endPass();
    shader->end();
  }
}

TEST_F(TemplateTest, OnlyTheSecondTextureIsBoundWithTheCombiner) {
  GL1_Context& context = real.context();
  lang::Ptr<Texture> mask = makeTexture(context);
  GLuint maskName = static_cast<GL1_Texture&>(*mask).textureName();

  lang::Ptr<Shader> tex = context.createShader("unlit-tex", 0);
  // BASEMAP stays unset, so unit 0 must end up with texturing off although the template is a
  // textured one.
  tex->setTexture("BASEMAP1", mask);
  // The shader holds the texture: it stays while the shader may bind it.
  EXPECT_EQ(mask->referenceCount(), 2);
  {
    lang::Ptr<Shader> copy = tex->clone();
    // The test, tex and the copy each hold one reference; the copy's goes when its block ends.
    EXPECT_EQ(mask->referenceCount(), 3);
  }
  EXPECT_EQ(mask->referenceCount(), 2);
  {
    grtest::GLRecorder record(true);
    tex->begin();
    // Compared as a whole list, so the order of the four calls counts too. The combiner's source
    // is GL_PREVIOUS, the result of the unit before, not the mask's own colour.
    EXPECT_EQ(
        record.named("TexEnvi"),
        (std::vector<std::string>{call("TexEnvi", {8960, 8704, GL_COMBINE}),
                                  call("TexEnvi", {8960, GL_COMBINE_RGB, 7681}),
                                  call("TexEnvi", {8960, GL_SOURCE0_RGB, GL_PREVIOUS}),
                                  call("TexEnvi", {8960, GL_OPERAND0_RGB, 768})}));
  }
  bool on;
  GLint binding;
  unitState(0, on, binding);
  EXPECT_FALSE(on);
  EXPECT_EQ(binding, 0);
  unitState(1, on, binding);
  EXPECT_TRUE(on);
  EXPECT_EQ(binding, GLint(maskName));
  tex->end();

  // Without the textured bit the textures are kept but not bound.
  lang::Ptr<Shader> plain = context.createShader("sprite-plain", 0);
  plain->setTexture("BASEMAP", mask);
  plain->setTexture("BASEMAP1", mask);
  plain->begin();
  unitState(0, on, binding);
  EXPECT_FALSE(on);
  unitState(1, on, binding);
  EXPECT_FALSE(on);
  // Unit 1 held the mask for tex just before, so 0 shows that it was unbound again, by the end of
  // tex or the begin of plain.
  EXPECT_EQ(binding, 0);
  plain->end();
  // Setting null gives the shader's reference back. After all three only the test's own pointer is
  // left, which also shows that binding the texture kept no extra reference.
  plain->setTexture("BASEMAP", nullptr);
  plain->setTexture("BASEMAP1", nullptr);
  tex->setTexture("BASEMAP1", nullptr);
  EXPECT_EQ(mask->referenceCount(), 1);
}
