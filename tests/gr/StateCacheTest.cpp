/*
 * Runs short sequences of cached state calls and compares the OpenGL calls the recorder saw with
 * an exact, ordered list, so a missing call fails as surely as a surplus one. Each row of the
 * table pairs a lambda with the call texts it must cause. The rows share one cache, which is
 * restored before each of them, so no row depends on those above it. The second test reads the
 * cache's fields directly, once restored and once reset.
 */
#include "gr/gl1/GL1_StateCache.h"

#include "gr/support/GLRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;

namespace {

math::float4x4 identity() { return math::float4x4().setIdentity(); }

// A matrix whose elements are all different: m(r, c) = 1 + 4r + c.
math::float4x4 numbered() {
  // Different elements make a transposition visible: m.m[1] = 2 is row 0, column 1, and goes out
  // fifth in the expected LoadMatrixf texts. An identity would look the same either way.
  math::float4x4 m;
  for (int i = 0; i < 16; ++i)
    m.m[i] = float(1 + i);
  return m;
}

struct Case {
  const char* name;
  std::function<void()> run;
  // In the order sent; an empty list means that not one call may go out.
  std::vector<std::string> expected;
};

const std::vector<Case>& cases() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Case> all = {
      {"enable twice sends one glEnable",
       [] {
         enableCached(GL_BLEND);
         enableCached(GL_BLEND);
       },
       {call("Enable", {GL_BLEND})}},
      {"disabling what starts disabled sends nothing", [] { disableCached(GL_FOG); }, {}},
      {"dithering starts enabled",
       [] { disableCached(GL_DITHER); },
       {call("Disable", {GL_DITHER})}},
      {"multisampling starts enabled", [] { enableCached(GL_MULTISAMPLE); }, {}},
      {"an unknown capability counts as disabled",
       [] {
         // Nothing goes out here, because a capability without an entry reads as disabled. The
         // first enable is sent and remembered, which silences the second.
         disableCached(GL_POLYGON_STIPPLE);
         enableCached(GL_POLYGON_STIPPLE);
         enableCached(GL_POLYGON_STIPPLE);
       },
       {call("Enable", {GL_POLYGON_STIPPLE})}},
      {"texturing is kept per unit",
       [] {
         setActiveTextureCached(1);
         enableCached(GL_TEXTURE_2D);
         setActiveTextureCached(0);
         enableCached(GL_TEXTURE_2D);
         disableCached(GL_TEXTURE_2D);
         setActiveTextureCached(1);
         // Silent, because unit 1 still remembers its own enable. With one flag for all units, the
         // disable on unit 0 would cause a second Enable here.
         enableCached(GL_TEXTURE_2D);
       },
       {call("ActiveTexture", {GL_TEXTURE1}), call("Enable", {GL_TEXTURE_2D}),
        call("ActiveTexture", {GL_TEXTURE0}), call("Enable", {GL_TEXTURE_2D}),
        call("Disable", {GL_TEXTURE_2D}), call("ActiveTexture", {GL_TEXTURE1})}},
      {"after a reset every capability is sent again",
       [] {
         enableCached(GL_DITHER);
         resetStateCache();
         // Dithering starts enabled, so the call before the reset sends nothing. This one is sent,
         // since the reset has dropped the entry and a missing entry counts as disabled; for the
         // same reason disabling fog stays silent.
         enableCached(GL_DITHER);
         disableCached(GL_FOG);
       },
       {call("Enable", {GL_DITHER})}},
      {"viewport on a change only",
       [] {
         setViewportCached(0, 0, 800, 600);
         setViewportCached(0, 0, 800, 600);
         // Only y differs, so a comparison of the sizes alone would miss this change.
         setViewportCached(0, 600, 800, 600);
       },
       {"Viewport(0, 0, 800, 600)", "Viewport(0, 600, 800, 600)"}},
      {"a negative viewport is refused and not remembered",
       [] {
         setViewportCached(1, 2, 30, 40);
         setViewportCached(1, 2, -30, 40);
         setViewportCached(1, 2, 30, -40);
         // Silent only if the refused sizes were not stored: had -30 or -40 replaced the held
         // values, this call would send a second Viewport.
         setViewportCached(1, 2, 30, 40);
       },
       {"Viewport(1, 2, 30, 40)"}},
      {"a negative scissor size is sent as 0, every time",
       [] {
         // The negative width reaches OpenGL as 0. The first three calls give two equal lines
         // between them, so one of the three finds its value already held.
         setScissorCached(5, 6, -10, 20);
         setScissorCached(5, 6, -10, 20);
         setScissorCached(5, 6, 0, 20);
         setScissorCached(5, 6, 7, 8);
       },
       {"Scissor(5, 6, 0, 20)", "Scissor(5, 6, 0, 20)", "Scissor(5, 6, 7, 8)"}},
      {"clear colour on a change only",
       [] {
         // Equal to the colour the cache starts with, so only the next call is sent.
         setClearColorCached(0, 0, 0, 0);
         setClearColorCached(0.5f, 0, 0, 1);
         setClearColorCached(0.5f, 0, 0, 1);
       },
       {"ClearColor(0.5, 0, 0, 1)"}},
      {"an identity into a fresh projection sends nothing",
       [] {
         // Selecting a mode sends nothing by itself. The mode waits for a load that has to go out,
         // and here the load is dropped because a fresh projection is already the identity.
         selectMatrixCached(GL_PROJECTION);
         loadMatrixCached(identity());
       },
       {}},
      {"a matrix goes transposed, the mode only when it changes",
       [] {
         selectMatrixCached(GL_PROJECTION);
         loadMatrixCached(numbered());
         loadMatrixCached(numbered());
         selectMatrixCached(GL_MODELVIEW);
         // Sent although the same matrix was just loaded, because each mode remembers its own. The
         // identity after it needs no MatrixMode, as the model-view mode is already set.
         loadMatrixCached(numbered());
         loadMatrixCached(identity());
       },
       {call("MatrixMode", {GL_PROJECTION}),
        "LoadMatrixf(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)",
        call("MatrixMode", {GL_MODELVIEW}),
        "LoadMatrixf(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)",
        "LoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"}},
      {"negative zero differs from zero",
       [] {
         math::float4x4 m = identity();
         // Comparing floats by value would find -0 equal to 0 and skip the load, so the cache has
         // to tell them apart. No mode is selected and no MatrixMode expected: the load goes to
         // the mode a restored cache starts in.
         m.m[1] = -0.f;
         loadMatrixCached(m);
       },
       {"LoadMatrixf(1, 0, 0, 0, -0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"}},
      {"texture matrices are kept per active unit",
       [] {
         selectMatrixCached(GL_TEXTURE);
         // The unit is switched at once, while the mode selected before it waits for the load;
         // hence ActiveTexture comes first in the list.
         setActiveTextureCached(3);
         loadMatrixCached(numbered());
         setActiveTextureCached(2);
         // A unit's texture matrix starts as the identity, so unit 2 sends nothing, and unit 3
         // still holds its matrix when it is active again.
         loadMatrixCached(identity());
         setActiveTextureCached(3);
         loadMatrixCached(numbered());
       },
       {call("ActiveTexture", {GL_TEXTURE3}), call("MatrixMode", {GL_TEXTURE}),
        "LoadMatrixf(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)",
        call("ActiveTexture", {GL_TEXTURE2}), call("ActiveTexture", {GL_TEXTURE3})}},
      {"texture units outside 0 to 7 are ignored",
       [] {
         setActiveTextureCached(8);
         setActiveTextureCached(-1);
         setClientActiveTextureCached(8);
       },
       {}},
      {"bindings are kept per unit",
       [] {
         // Silent, as a unit starts with texture 0 bound.
         bindTextureCached(0);
         bindTextureCached(7);
         bindTextureCached(7);
         setActiveTextureCached(2);
         bindTextureCached(7);
       },
       {call("BindTexture", {GL_TEXTURE_2D, 7}), call("ActiveTexture", {GL_TEXTURE2}),
        call("BindTexture", {GL_TEXTURE_2D, 7})}},
      {"a deleted texture is bound on no unit",
       [] {
         bindTextureCached(7);
         setActiveTextureCached(2);
         bindTextureCached(7);
         setActiveTextureCached(1);
         bindTextureCached(8);
         // OpenGL sets bindings of a deleted texture back to 0, and the cache must follow on every
         // unit, not just the active one. Unit 1 keeps 8, so binding 8 again is silent; unit 0 has
         // to send 7 again; unit 2 already counts as 0. A stale 7 would make the cache skip a
         // needed bind once the name is reused.
         deleteTextureCached(7);
         bindTextureCached(8);
         setActiveTextureCached(0);
         bindTextureCached(7);
         setActiveTextureCached(2);
         bindTextureCached(0);
       },
       {call("BindTexture", {GL_TEXTURE_2D, 7}), call("ActiveTexture", {GL_TEXTURE2}),
        call("BindTexture", {GL_TEXTURE_2D, 7}), call("ActiveTexture", {GL_TEXTURE1}),
        call("BindTexture", {GL_TEXTURE_2D, 8}), "DeleteTextures(1, p)",
        call("ActiveTexture", {GL_TEXTURE0}), call("BindTexture", {GL_TEXTURE_2D, 7}),
        call("ActiveTexture", {GL_TEXTURE2})}},
      {"deleting texture 0 sends nothing", [] { deleteTextureCached(0); }, {}},
      {"buffer bindings, and a deleted buffer is bound no longer",
       [] {
         bindArrayBufferCached(4);
         bindArrayBufferCached(4);
         bindElementArrayBufferCached(4);
         // Clears both targets: binding 0 as array buffer is then silent, while binding 4 as
         // element buffer is sent again.
         deleteBufferCached(4);
         bindArrayBufferCached(0);
         bindElementArrayBufferCached(4);
       },
       {call("BindBuffer", {GL_ARRAY_BUFFER, 4}),
        call("BindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 4}), "DeleteBuffers(1, p)",
        call("BindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 4})}},
      {"client arrays, texture coordinates per client unit",
       [] {
         enableClientStateCached(GL_VERTEX_ARRAY);
         enableClientStateCached(GL_VERTEX_ARRAY);
         disableClientStateCached(GL_NORMAL_ARRAY);
         enableClientStateCached(GL_TEXTURE_COORD_ARRAY);
         setClientActiveTextureCached(1);
         enableClientStateCached(GL_TEXTURE_COORD_ARRAY);
         setClientActiveTextureCached(0);
         // Silent, since client unit 0 kept its own flag while unit 1 was active; the disable that
         // follows is therefore a change and is sent.
         enableClientStateCached(GL_TEXTURE_COORD_ARRAY);
         disableClientStateCached(GL_TEXTURE_COORD_ARRAY);
       },
       {call("EnableClientState", {GL_VERTEX_ARRAY}),
        call("EnableClientState", {GL_TEXTURE_COORD_ARRAY}),
        call("ClientActiveTexture", {GL_TEXTURE1}),
        call("EnableClientState", {GL_TEXTURE_COORD_ARRAY}),
        call("ClientActiveTexture", {GL_TEXTURE0}),
        call("DisableClientState", {GL_TEXTURE_COORD_ARRAY})}},
      {"blend factors, depth function, depth mask and front face on a change only",
       [] {
         // The start value of the cache, so it sends nothing.
         setBlendFuncCached(GL_ONE, GL_ZERO);
         setBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
         setBlendFuncCached(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
         // Sent although GL_LESS is OpenGL's own default, because the cache starts with depth
         // function 0, which equals no real one.
         setDepthFuncCached(GL_LESS);
         setDepthFuncCached(GL_LESS);
         setDepthMaskCached(true);
         setDepthMaskCached(false);
         setFrontFaceCached(GL_CCW);
         setFrontFaceCached(GL_CW);
       },
       {call("BlendFunc", {1, GL_ONE_MINUS_SRC_ALPHA}), call("DepthFunc", {GL_LESS}),
        "DepthMask(0)", call("FrontFace", {GL_CW})}},
      {"a line width not above 0 is refused and not remembered",
       [] {
         setLineWidthCached(1.f);
         setLineWidthCached(0.f);
         setLineWidthCached(-2.f);
         // NaN compares false with everything, so a test for width <= 0 would let it through; the
         // check has to ask whether the width is above 0. Had a refused width been stored, the 1
         // after it would be sent.
         setLineWidthCached(std::nanf(""));
         setLineWidthCached(1.f);
         setLineWidthCached(3.f);
       },
       {"LineWidth(3)"}},
  };
  return all;
}

} // namespace

TEST(StateCacheTest, SendsOnlyChanges) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Comes before the recorder is made, so whatever restoring may send stays out of the row's
    // list.
    restoreStateCache();
    grtest::GLRecorder recorder(false);
    c.run();
    EXPECT_EQ(recorder.calls(), c.expected);
  }
  // The cache outlives the test, so the last row's state must not leak into the next one.
  restoreStateCache();
}

TEST(StateCacheTest, StartsFromOpenGLDefaults) {
  restoreStateCache();
  const GL1_StateCache& c = stateCache();
  EXPECT_EQ(c.capabilities.size(), 40);
  EXPECT_TRUE(c.capabilities.get(GL_DITHER));
  EXPECT_TRUE(c.capabilities.get(GL_MULTISAMPLE));
  // Texturing has one key per unit, GL_TEXTURE_2D plus the unit number; 7 is the last unit
  // accepted.
  EXPECT_TRUE(c.capabilities.containsKey(GL_TEXTURE_2D + 7));
  EXPECT_FALSE(c.capabilities.get(GL_BLEND));
  // Far from usual values, so that a first viewport such as 0, 0, 800, 600 counts as a change and
  // is sent.
  EXPECT_EQ(c.viewport[0], -10000);
  EXPECT_EQ(c.scissor[3], 10000);
  EXPECT_EQ(c.depthFunc, 0u);
  EXPECT_EQ(c.frontFace, GLenum(GL_CCW));
  EXPECT_EQ(c.lineWidth, 1.f);
  EXPECT_TRUE(c.depthMask);

  resetStateCache();
  // A reset leaves no entries at all, unlike a restore, which fills in the 40 defaults.
  EXPECT_EQ(stateCache().capabilities.size(), 0);
  restoreStateCache();
}
