/*
 * Tests the shaders of the OpenGL 1 back end against a recording of the OpenGL calls they make.
 * The context turns a path into a clone of one of its templates; clones of one template share
 * flags, blending and sort mode, while colours and line width belong to the clone. Drawing runs
 * begin(), beginPass(), endPass() and end() in that order. State changes pass through a global
 * state cache that drops repeats, so what gets recorded depends on what earlier calls left behind,
 * and several tests clear the recording just before the step they measure.
 */
#include "gr/GraphicsException.h"
#include "gr/ShaderEndGuard.h"
#include "gr/ShaderPassEndGuard.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Shader_Default.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "io/IOException.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;

namespace {

// A context on a fake 320 x 240 window, every OpenGL call recorded.
class ShaderTest : public grtest::RecordedContextTest {
protected:
  ShaderTest() : RecordedContextTest(320, 240) {}

  // The vector holds a counted pointer to the shader, so the returned reference stays good for the
  // rest of the test. A later make() may move the pointers as the vector grows, but not the
  // shaders themselves. The cast is unchecked and relies on the context creating this class.
  GL1_Shader_Default& make(const char* name) {
    shaders.push_back(context->createShader(name, 0));
    return static_cast<GL1_Shader_Default&>(*shaders.back());
  }

  std::vector<lang::Ptr<Shader>> shaders;
};

// Copies the text into a std::string, so that comparisons look at characters and not at pointers.
std::string message(const GraphicsException& e) { return e.getMessageText().c_str(); }

} // namespace

TEST_F(ShaderTest, CreateShaderClonesTheTemplateNamedByTheBaseName) {
  const struct {
    const char* path;
    const char* templateName;
  } cases[] = {
      {"sprite", "sprite"},
      {"shaders/sprite-alpha.fx", "sprite-alpha"},
      {"anything/sprite.xyz", "sprite"},
      {"data\\shaders\\unlit-tex.fx", "unlit-tex"},
      {"./a/../lines-debug", "lines-debug"},
      {"diff-tex-alpha.fx", "diff-tex-alpha"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    GL1_Shader_Default& s = make(c.path);
    EXPECT_EQ(std::string(s.name().c_str()), c.templateName);
    EXPECT_EQ(std::string(s.toString().c_str()), c.templateName);
    // A clone carries the same name as its template, so only the address can tell the two apart.
    bool isTemplate = false;
    for (auto& t : context->shaderTemplates())
      isTemplate = isTemplate || t.get() == &s;
    EXPECT_FALSE(isTemplate);
  }
}

TEST_F(ShaderTest, CreateShaderRefusesNamesWithoutTemplate) {
  // Each name misses in its own way: "Sprite" differs in case, "sprite-alpha/" has nothing after
  // the slash, and "unlit" is merely the beginning of real template names.
  for (const char* name : {"Sprite", "", "sprite-alpha/", "shaders/unlit", "sprite alpha"}) {
    SCOPED_TRACE(name);
    try {
      context->createShader(name, 0);
      ADD_FAILURE() << "no exception";
    } catch (const GraphicsException& e) {
      // The message quotes the argument as it was passed, so "shaders/unlit" appears with its
      // folder although the search is for "unlit".
      EXPECT_EQ(message(e), "Shader template " + std::string(name) + " not found");
    }
  }
  // A path too long to split is refused by the path itself.
  EXPECT_THROW(context->createShader(lang::String(std::string(300, 'a').c_str()), 0),
               io::IOException);
}

TEST_F(ShaderTest, TheTwelveTemplatesInSearchOrder) {
  // Rows are matched to templates by index, so a reordering fails even when the set is the same.
  // The first three sprite rows have equal flags and differ in their blend factors alone.
  const struct {
    const char* name;
    int flags;
    GLenum src, dst;
  } table[] = {
      {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
      {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
      {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
      {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
      {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite", 0x1C000, GL_ONE, GL_ZERO},
      {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
      {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
  };
  auto& templates = context->shaderTemplates();
  // An ASSERT, because the loop below indexes twelve entries and must not run on a shorter list.
  ASSERT_EQ(templates.size(), 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(table[i].name);
    GL1_Shader_Default& t = *templates[i];
    EXPECT_EQ(std::string(t.name().c_str()), table[i].name);
    EXPECT_EQ(t.getFlags(), table[i].flags);
    EXPECT_EQ(t.shared().blendSrc, table[i].src);
    EXPECT_EQ(t.shared().blendDst, table[i].dst);
    EXPECT_EQ(t.getSortMode(), 0);
    EXPECT_EQ(t.getPass(), 0);
    EXPECT_EQ(t.shared().context, context.get());
    // Colours start at OpenGL's defaults.
    EXPECT_EQ(t.diffuseColor(), math::float4(1, 1, 1, 1));
    EXPECT_EQ(t.ambientColor(), math::float4(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(t.lightColor(), math::float4(1, 1, 1, 1));
    EXPECT_EQ(t.lightPosition(), math::float4(0, 0, 1, 0));
    EXPECT_EQ(t.specularColor(), math::float4(0, 0, 0, 1));
    EXPECT_EQ(t.scaleBias(), math::float4(1, 0, 0, 0));
    EXPECT_EQ(t.lineWidth(), 1.f);
  }
}

TEST_F(ShaderTest, ClonesShareFlagsBlendingAndSortMode) {
  GL1_Shader_Default& a = make("sprite-alpha");
  GL1_Shader_Default& b = make("sprite-alpha");
  GL1_Shader_Default& other = make("sprite");
  // Index 7 is "sprite-alpha" in the search order, the template that a and b were cloned from.
  GL1_Shader_Default& templ = *context->shaderTemplates()[7];
  a.setSortMode(1);
  EXPECT_EQ(templ.getSortMode(), 1);
  EXPECT_EQ(b.getSortMode(), 1);
  EXPECT_EQ(other.getSortMode(), 0);
  EXPECT_EQ(&a.shared(), &b.shared());

  // Everything else is the clone's own, copied at cloning.
  a.setVector("DIFFUSEC", math::float4(0.5f, 0, 0, 1));
  a.setFloat("LINE_WIDTH", 3.f);
  // Cloning a changed clone copies its current values, here 0.5 red and width 3, and not those of
  // the template. The shared block is still the same object.
  lang::Ptr<Shader> c = a.clone();
  auto& copy = static_cast<GL1_Shader_Default&>(*c);
  EXPECT_EQ(copy.diffuseColor(), math::float4(0.5f, 0, 0, 1));
  EXPECT_EQ(copy.lineWidth(), 3.f);
  EXPECT_EQ(b.diffuseColor(), math::float4(1, 1, 1, 1));
  EXPECT_EQ(b.lineWidth(), 1.f);
  EXPECT_EQ(&copy.shared(), &a.shared());
}

TEST_F(ShaderTest, ParametersByNameAndByNumber) {
  GL1_Shader_Default& s = make("diff-plain");
  const math::float4 v(1, 2, 3, 4), w(5, 6, 7, 8);

  // The numbered lights have no storage of their own: LIGHTP3 and LIGHTP0 write the same position,
  // so the later w replaces v. LIGHTC7 likewise sets the one light colour.
  s.setVector(Shader::PARAM_LIGHTP3, v);
  s.setVector(Shader::PARAM_LIGHTP0, w);
  EXPECT_EQ(s.lightPosition(), w);
  s.setVector(Shader::PARAM_LIGHTC7, v);
  EXPECT_EQ(s.lightColor(), v);

  // Pairs each name with the getter that must show its value, so a name wired to the wrong field
  // fails.
  const struct {
    const char* name;
    const math::float4& (GL1_Shader_Default::*get)() const;
  } vectors[] = {{"AMBIENTC", &GL1_Shader_Default::ambientColor},
                 {"DIFFUSEC", &GL1_Shader_Default::diffuseColor},
                 {"SPECULARC", &GL1_Shader_Default::specularColor},
                 {"SCALEBIAS", &GL1_Shader_Default::scaleBias}};
  for (const auto& p : vectors) {
    SCOPED_TRACE(p.name);
    s.setVector(p.name, v);
    EXPECT_EQ((s.*p.get)(), v);
    // Names compare exactly, and the by-number setter has no such names.
    s.setVector(std::string(p.name).substr(0, 4).c_str(), w);
    // The first four letters, such as "AMBI" for "AMBIENTC", must not match, so v is still in
    // place.
    EXPECT_EQ((s.*p.get)(), v);
  }
  // A null name and a number without a vector behind it are ignored. The cast gives nullptr the
  // type of a name.
  s.setVector(static_cast<const char*>(nullptr), w);
  s.setVector(Shader::PARAM_TIME, w);

  s.setFloat("LINE_WIDTH", 2.5f);
  s.setFloat("ALPHA_FACTOR", 0.25f);
  // Neither "ALPHA_FACTOR" nor the numbered TIME may touch the line width, which has to stay at
  // 2.5.
  s.setFloat(Shader::PARAM_TIME, 9.f);
  EXPECT_EQ(s.lineWidth(), 2.5f);

  // Getters answer zero on this back end.
  EXPECT_EQ(s.getFloat("LINE_WIDTH"), 0.f);
  EXPECT_EQ(s.getVector("DIFFUSEC"), math::float4());
  EXPECT_EQ(s.getTexture("BASEMAP"), nullptr);
  for (float e : s.getMatrix("WORLDTM").m)
    EXPECT_EQ(e, 0.f);
  EXPECT_TRUE(s.hasOption(123));
  EXPECT_TRUE(s.isValid());
  EXPECT_EQ(s.reserved(), 3);
  // Setters just store values; sending them is left to begin() and beginPass(). The recording is
  // not cleared in this test, so creating the shader is covered as well.
  EXPECT_TRUE(gl.calls().empty());
}

TEST_F(ShaderTest, ParameterNames) {
  const char* names[] = {"NONE",       "CAMERAP", "WORLDTM", "VIEWTM",      "VIEWTMINV",
                         "VIEWPROJTM", "PROJTM",  "TOTALTM", "BONEWORLDTM", "TIME"};
  for (int i = 0; i < 10; ++i)
    EXPECT_STREQ(Shader::paramName(Shader::ParamType(i)), names[i]);
  // Adding i to the first enumerator relies on the eight positions, and likewise the eight
  // colours, having consecutive numbers.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Shader::paramName(Shader::ParamType(Shader::PARAM_LIGHTP0 + i)),
              "LIGHTP" + std::to_string(i));
    EXPECT_EQ(Shader::paramName(Shader::ParamType(Shader::PARAM_LIGHTC0 + i)),
              "LIGHTC" + std::to_string(i));
  }
  // One past the last number and one below the first both give an empty string, so callers need no
  // range check.
  EXPECT_STREQ(Shader::paramName(Shader::PARAM_COUNT), "");
  EXPECT_STREQ(Shader::paramName(Shader::ParamType(-1)), "");
}

TEST_F(ShaderTest, CameraPositionIsTakenOnlyWhileSorting) {
  GL1_Shader_Default& s = make("sprite-alpha");
  // The nines are a marker: with sort mode 0 the setter must leave them alone, and with mode 2 it
  // must replace them.
  context->cameraPosition() = math::float4(9, 9, 9, 9);
  s.setVector(Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
  EXPECT_EQ(context->cameraPosition(), math::float4(9, 9, 9, 9));
  s.setSortMode(2);
  s.setVector(Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
  EXPECT_EQ(context->cameraPosition(), math::float4(1, 2, 3, 1));
}

TEST_F(ShaderTest, MatricesGoToTheContext) {
  GL1_Shader_Default& s = make("diff-tex");
  math::float4x4 m;
  m.setIdentity();
  m(0, 3) = 7.f;
  s.setMatrix(Shader::PARAM_WORLDTM, m);
  EXPECT_EQ(context->getWorldMatrix()(0, 3), 7.f);
  // The same m is reused and changed after it was passed as the world matrix. The world's (1, 3)
  // still reading 0 below shows that the context took a copy, and that setting the view left the
  // world alone.
  m(1, 3) = 5.f;
  s.setMatrix(Shader::PARAM_VIEWTM, m);
  EXPECT_EQ(context->getViewMatrix()(1, 3), 5.f);
  EXPECT_EQ(context->getWorldMatrix()(1, 3), 0.f);
  m(2, 3) = 3.f;
  s.setMatrix(Shader::PARAM_PROJTM, m);
  EXPECT_EQ(context->getProjectionTransform()(2, 3), 3.f);
  // Other numbers, and every name, change nothing.
  math::float4x4 zero;
  // Had one of these calls been taken, the 7 and the 5 checked below would be gone.
  s.setMatrix(Shader::PARAM_TOTALTM, zero);
  s.setMatrix("WORLDTM", zero);
  s.setMatrixArray(Shader::PARAM_BONEWORLDTM, &zero, 1);
  EXPECT_EQ(context->getWorldMatrix()(0, 3), 7.f);
  EXPECT_EQ(context->getViewMatrix()(1, 3), 5.f);
}

TEST_F(ShaderTest, BeginOnSpriteAlpha) {
  GL1_Shader_Default& s = make("sprite-alpha");
  // The result is the number of passes to draw, which callers use as their loop bound.
  EXPECT_EQ(s.begin(), 1);
  EXPECT_TRUE(s.shared().begun);
  const std::vector<std::string>& calls = gl.calls();
  // Looks for one whole recorded line anywhere in the list, so the order of state changes inside
  // begin() is left open.
  auto has = [&](const std::string& call) {
    for (const std::string& c : calls)
      if (c == call)
        return true;
    return false;
  };
  EXPECT_TRUE(has(call("Enable", {GL_BLEND})));
  EXPECT_TRUE(has(call("BlendFunc", {1, GL_ONE_MINUS_SRC_ALPHA})));
  // No colour material: the current colour is white.
  EXPECT_TRUE(has("Color4f(1, 1, 1, 1)"));
  EXPECT_FALSE(stateCache().capabilities[GL_COLOR_MATERIAL]);
  EXPECT_TRUE(has(call("Enable", {GL_NORMALIZE})));
  EXPECT_TRUE(has(call("Disable", {GL_DITHER})));
  EXPECT_TRUE(has("DepthMask(0)"));
  // Depth test and culling are off already on a fresh context: nothing sent.
  EXPECT_TRUE(gl.named("DepthFunc").empty());
  EXPECT_FALSE(stateCache().capabilities[GL_DEPTH_TEST]);
  EXPECT_FALSE(stateCache().capabilities[GL_CULL_FACE]);
  // Texturing is kept per unit in the capability table, with GL_TEXTURE_2D plus the unit number as
  // key.
  EXPECT_FALSE(stateCache().capabilities[GL_TEXTURE_2D + 0]);
  EXPECT_FALSE(stateCache().capabilities[GL_TEXTURE_2D + 1]);
  // begin() leaves unit 1 active, so later code that works on unit 0 has to select it first.
  EXPECT_EQ(stateCache().activeTexture, GLenum(GL_TEXTURE1));
  s.end();
  EXPECT_FALSE(s.shared().begun);
}

TEST_F(ShaderTest, ASecondBeginSendsOnlyTheColour) {
  // The state cache keeps every repeated state change away from OpenGL.
  for (const char* name : {"unlit-plain", "diff-tex", "sprite", "sprite-alphaplain"}) {
    SCOPED_TRACE(name);
    GL1_Shader_Default& s = make(name);
    // The first round brings the cache to this shader's state, whatever the previous shader left.
    // After the clear, the second round shows what is not cached: the current colour, sent on
    // every begin().
    s.begin();
    s.end();
    gl.clear();
    s.begin();
    s.end();
    ASSERT_EQ(gl.calls().size(), 1u);
    EXPECT_EQ(gl.named("Color4f").size(), 1u);
  }
}

TEST_F(ShaderTest, ColourMaterialSetsTheDiffuseColour) {
  GL1_Shader_Default& plain = make("unlit-plain");
  plain.setVector("DIFFUSEC", math::float4(0.25f, 0.5f, 0.75f, 1.f));
  plain.begin();
  EXPECT_EQ(gl.named("Color4f"), std::vector<std::string>{"Color4f(0.25, 0.5, 0.75, 1)"});
  GL1_Shader_Default& tex = make("unlit-tex");
  tex.setVector("DIFFUSEC", math::float4(0.25f, 0.5f, 0.75f, 1.f));
  // Drops the calls of plain, whose Color4f would otherwise be found again.
  gl.clear();
  tex.begin();
  EXPECT_EQ(gl.named("Color4f"), std::vector<std::string>{"Color4f(1, 1, 1, 1)"});
  // plain.begin() left colour material on, so this Disable gets through the cache. Whatever else
  // tex wants off is off already and sends nothing.
  EXPECT_EQ(gl.named("Disable"),
            std::vector<std::string>{call("Disable", {GL_COLOR_MATERIAL})});
}

TEST_F(ShaderTest, LitPassLoadsTheLightInWorldSpaceThenTheModelView) {
  GL1_Shader_Default& s = make("diff-plain");
  math::float4x4 view;
  view.setIdentity();
  // Row 0, column 3 is the x translation. OpenGL takes matrices column by column, so the 10 comes
  // out as the thirteenth number of LoadMatrixf.
  view(0, 3) = 10.f;
  s.setMatrix(Shader::PARAM_VIEWTM, view);
  s.setVector(Shader::PARAM_LIGHTP1, math::float4(1, 2, 3, 0));
  s.setVector(Shader::PARAM_LIGHTC1, math::float4(0.5f, 0.5f, 0.5f, 1));
  s.setVector("AMBIENTC", math::float4(0.1f, 0.1f, 0.1f, 1));
  s.setVector("SPECULARC", math::float4(0.3f, 0.3f, 0.3f, 1));
  s.setVector("SCALEBIAS", math::float4(2, 1, 0, 0));
  s.begin();
  gl.clear();
  s.beginPass(0);
  // The order is the point. OpenGL transforms a light position by the modelview matrix current at
  // the call, so the view alone must be loaded first for a light given in world space; the
  // object's matrix follows. Pointer arguments are recorded as "p", so light values are not
  // compared. In the last line x is 10 + 1 = 11: the bias is added without being scaled by 2.
  std::vector<std::string> expected = {
      call("Enable", {GL_LIGHTING}),
      call("Enable", {GL_LIGHT0}),
      "LoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1)",
      "Lightfv(16384, 4611, p)",
      "Lightfv(16384, 4608, p)",
      "Lightfv(16384, 4609, p)",
      "Lightfv(16384, 4610, p)",
      "Materialfv(1032, 4610, p)",
      // view x world (identity) with scale 2 and bias (1, 0, 0).
      "LoadMatrixf(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 11, 0, 0, 1)",
  };
  EXPECT_EQ(gl.calls(), expected);
  s.endPass();
  s.end();
  gl.clear();
  // Other passes do nothing; an unlit shader turns lighting off.
  s.beginPass(1);
  EXPECT_TRUE(gl.calls().empty());
  GL1_Shader_Default& unlit = make("sprite");
  unlit.begin();
  gl.clear();
  unlit.beginPass(0);
  // endPass() and end() left lighting on after the lit shader, so the cache lets this Disable
  // through.
  EXPECT_EQ(gl.named("Disable"),
            std::vector<std::string>{call("Disable", {GL_LIGHTING})});
}

TEST_F(ShaderTest, GuardsCloseTheProtocolWhenDrawingThrows) {
  GL1_Shader_Default& s = make("sprite");
  try {
    // The guard stands before begin(), so it also covers a throw from there. Unwinding destroys
    // passEnd first and end second, which closes the pass before the shader.
    ShaderEndGuard end(&s);
    int passes = s.begin();
    for (int p = 0; p < passes; ++p) {
      ShaderPassEndGuard passEnd(&s);
      s.beginPass(p);
      throw std::runtime_error("draw failed");
    }
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(s.shared().begun);
}

TEST_F(ShaderTest, CachedSpriteShadersComeFromTheShaderPath) {
  context->setShaderPath("shaders/");
  // Member function pointers let one loop cover the four getters; the order must match names.
  Shader* (GL1_Context::*getters[])() = {
      &GL1_Context::getSpritePlainShader, &GL1_Context::getSpriteAlphaPlainShader,
      &GL1_Context::getSpriteShader, &GL1_Context::getSpriteAlphaShader};
  const char* names[] = {"sprite-plain", "sprite-alphaplain", "sprite", "sprite-alpha"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    Shader* s = (context.get()->*getters[i])();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->name().c_str()), names[i]);
    // A second call returns the same object, so the getter creates its shader once and keeps it.
    EXPECT_EQ((context.get()->*getters[i])(), s);
    // Held by the context alone.
    EXPECT_EQ(s->referenceCount(), 1);
  }
  // A path that names no template makes the getter throw, every time.
  context.reset();
  restoreStateCache();
  context = GL1_createContext(*window, 0);
  context->setShaderPath("shaders/Sprites-");
  EXPECT_THROW(context->getSpriteShader(), GraphicsException);
  // Asking again must throw again: a failed lookup may not be remembered as a null shader.
  EXPECT_THROW(context->getSpriteShader(), GraphicsException);
}

TEST_F(ShaderTest, ShadersOutlivingTheContextCallNoOpenGL) {
  // Held by a local pointer, which keeps the shader alive once the context is gone.
  lang::Ptr<Shader> s = context->createShader("diff-tex-alpha", 0);
  context.reset();
  gl.clear();
  EXPECT_EQ(s->begin(), 1);
  s->beginPass(0);
  s->setMatrix(Shader::PARAM_WORLDTM, math::float4x4());
  // The camera position goes to the context only while sorting, so the mode must be set first for
  // the next line to reach that path.
  s->setSortMode(1);
  s->setVector(Shader::PARAM_CAMERAP, math::float4());
  s->endPass();
  s->end();
  EXPECT_TRUE(gl.calls().empty());
}
