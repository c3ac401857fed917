// The default resource manager's caches and fallbacks on a recorded OpenGL 1
// context, and its place in the shut-down order.
#include "ManagerTest.h"
#include "SceneFiles.h"
#include "gr/CubeTexture.h"
#include "gr/GraphicsException.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/support/RecordedContext.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "hgr/ParticleSystem.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <string>

using namespace hgr;

namespace {

class ResourceManagerTest : public scenetest::ManagerTest {
protected:
  void writeFiles() override {
    folder.write("a/x.tga", scenetest::tgaFile(2, 2, 0xFFFF0000));
    folder.write("a/broken.tga", "not an image");
  }
  int loads() const { return context->statistics[gr::Context::Statistics::TEXTURES]; }
  template <class E> std::string fails(const std::string& name) {
    return support::thrown<E>([&] { manager->getTexture(path(name)); });
  }
};

} // namespace

TEST_F(ResourceManagerTest, ANameAskedTwiceLoadsOnce) {
  EXPECT_TRUE(manager->getExtension().empty());
  EXPECT_STREQ("fx/smoke.png", manager->getFileName("fx/smoke.png").c_str());

  lang::Ptr<gr::Texture> x = manager->getTexture(path("a/x.tga"));
  ASSERT_TRUE(x);
  EXPECT_EQ(2, x->getWidth());
  EXPECT_EQ(1, loads());
  EXPECT_EQ(x.get(), manager->getTexture(path("a/x.tga")));
  EXPECT_EQ(1, loads());
  // Names are keys as given: another spelling of the same file loads again.
  std::string other = folder.path() + "/a/./x.tga";
  lang::Ptr<gr::Texture> again = manager->getTexture(other.c_str());
  EXPECT_NE(x.get(), again.get());
  EXPECT_EQ(2, loads());
  EXPECT_EQ(2, manager->textureEntries());
}

TEST_F(ResourceManagerTest, AFailedNameFallsBackOnTheFirstFileOfItsBaseName) {
  // A failure before any under the base name: nothing stands in yet, the
  // path itself is tried again and fails.
  EXPECT_NE("", fails<io::IOException>("b/x.tga"));
  lang::Ptr<gr::Texture> x = manager->getTexture(path("a/x.tga"));
  EXPECT_EQ(1, loads());

  // Having failed first, b/x.tga named the base name's file: itself.
  // A later failing c/x.tga tries b/x.tga again and fails.
  EXPECT_NE("", fails<io::IOException>("c/x.tga"));
  EXPECT_EQ(1, loads());

  // A failing d/y.tga is the first under the base name y and names itself;
  // once that file exists, it serves the failing e/y.tga.
  EXPECT_NE("", fails<io::IOException>("d/y.tga"));
  folder.write("d/y.tga", scenetest::tgaFile(8, 8, 0xFF0000FF));
  lang::Ptr<gr::Texture> stand = manager->getTexture(path("e/y.tga"));
  ASSERT_TRUE(stand);
  EXPECT_EQ(8, stand->getWidth());
  EXPECT_EQ(2, loads());
  // Served from the base-name entry from now on, without loading.
  EXPECT_EQ(stand.get(), manager->getTexture(path("f/y.tga")));
  EXPECT_EQ(2, loads());
  // The failed full name keeps no texture: asked again it tries the file again.
  EXPECT_EQ(stand.get(), manager->getTexture(path("e/y.tga")));
  folder.write("e/y.tga", scenetest::tgaFile(4, 4, 0xFF0000FF));
  lang::Ptr<gr::Texture> own = manager->getTexture(path("e/y.tga"));
  EXPECT_EQ(4, own->getWidth());
  EXPECT_EQ(3, loads());
}

TEST_F(ResourceManagerTest, AFileThatIsNoImageGivesTheLoadersError) {
  std::string first = fails<lang::Exception>("a/broken.tga");
  EXPECT_NE("", first);
  EXPECT_EQ(std::string::npos, first.find("another exception")) << first;
  // Asked again, the same error: no empty texture was kept.
  EXPECT_EQ(first, fails<lang::Exception>("a/broken.tga"));
  EXPECT_EQ(0, loads());
}

TEST_F(ResourceManagerTest, ShadersAreNewEveryTimeAndCubeTexturesAreRefused) {
  lang::Ptr<gr::Shader> a = manager->getShader("shaders/sprite-alpha.fx", 0);
  lang::Ptr<gr::Shader> b = manager->getShader("sprite-alpha", 0);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(
      "Shader template shaders/nothing.fx not found",
      support::thrown<gr::GraphicsException>([&] { manager->getShader("shaders/nothing.fx", 0); }));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ("Cube textures not supported",
              support::thrown<gr::GraphicsException>([&] { manager->getCubeTexture("sky.dds"); }));
}

TEST_F(ResourceManagerTest, AManagerWithoutAContextRefusesInsteadOfCrashing) {
  lang::Ptr<DefaultResourceManager> bare = new DefaultResourceManager(nullptr);
  EXPECT_EQ("No rendering context to load x.tga",
            support::thrown<gr::GraphicsException>([&] { bare->getTexture("x.tga"); }));
  EXPECT_EQ("No rendering context to load sprite",
            support::thrown<gr::GraphicsException>([&] { bare->getShader("sprite", 0); }));
}

TEST_F(ResourceManagerTest, GetDefaultWithAndWithoutAHolder) {
  ASSERT_EQ(nullptr, globals());
  DefaultResourceManager* made =
      dynamic_cast<DefaultResourceManager*>(DefaultResourceManager::getDefault(context));
  ASSERT_NE(nullptr, made);
  ASSERT_NE(nullptr, globals());
  EXPECT_EQ(context.get(), made->getContext());

  // The entry's own manager in the holder is the one handed out.
  initGlobals();
  globals()->defaultResourceManager = manager;
  EXPECT_EQ(manager.get(), DefaultResourceManager::getDefault(nullptr));
}

TEST_F(ResourceManagerTest, ShutDownLetsGoOfTheCachesBeforeTheContext) {
  // As the program entry: its own pointer and the holder's.
  initGlobals();
  globals()->defaultResourceManager = manager;
  lang::Ptr<gr::Texture> x = manager->getTexture(path("a/x.tga"));
  EXPECT_EQ(2, x->referenceCount());
  const int contextRefs = context->referenceCount();

  manager.reset(); // the entry's pointer
  EXPECT_EQ(2, x->referenceCount());
  destroyGlobals(); // the holder, and with it the manager and its caches
  EXPECT_EQ(1, x->referenceCount());
  EXPECT_EQ(contextRefs - 1, context->referenceCount());
  x.reset();
  EXPECT_EQ(1, context->referenceCount()); // the test's own: released last
}
