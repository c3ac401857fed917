// The scene kit's global holder and the default resource manager's life.
#include "hgr/Globals.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/GLRecorder.h"
#include "hgr/DefaultResourceManager.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hgr;

namespace {

// A context to count references on: OpenGL 1 on a fake window.
class HolderTest : public testing::Test {
protected:
  void SetUp() override {
    gr::restoreStateCache();
    platform::WindowParams params;
    window_.reset(desktop_.createWindow(params));
    context = gr::GL1_createContext(*window_, 0);
    destroyGlobals();
  }
  void TearDown() override {
    destroyGlobals();
    context.reset();
  }

  grtest::GLRecorder gl_{false};
  platform::FakeWindowSystem desktop_;
  std::unique_ptr<platform::Window> window_;
  lang::Ptr<gr::Context> context;
};

// A manager of another kind.
class OtherManager : public ResourceManager {
public:
  gr::Shader* getShader(const lang::String&, int) override { return nullptr; }
  gr::Texture* getTexture(const lang::String&) override { return nullptr; }
  gr::CubeTexture* getCubeTexture(const lang::String&) override { return nullptr; }
  ParticleSystem* getParticleSystem(const lang::String&, const lang::String&,
                                    const lang::String&) override {
    return nullptr;
  }
};

TEST_F(HolderTest, InitReplacesTheHolderAndLetsGoOfItsManager) {
  EXPECT_EQ(nullptr, globals());
  initGlobals();
  Globals* first = globals();
  ASSERT_NE(nullptr, first);
  EXPECT_FALSE(first->defaultResourceManager);

  lang::Ptr<ResourceManager> manager = new DefaultResourceManager(context);
  first->defaultResourceManager = manager;
  EXPECT_EQ(2, manager->referenceCount());
  initGlobals();
  EXPECT_EQ(1, manager->referenceCount());
  ASSERT_NE(nullptr, globals());
  EXPECT_FALSE(globals()->defaultResourceManager);

  destroyGlobals();
  EXPECT_EQ(nullptr, globals());
  destroyGlobals(); // nothing left: nothing happens
}

TEST_F(HolderTest, GetDefaultMakesWhatIsMissingOnce) {
  int before = context->referenceCount();
  DefaultResourceManager* made =
      dynamic_cast<DefaultResourceManager*>(DefaultResourceManager::getDefault(context));
  ASSERT_NE(nullptr, made);
  ASSERT_NE(nullptr, globals());
  EXPECT_EQ(made, globals()->defaultResourceManager.get());
  EXPECT_EQ(context.get(), made->getContext());
  EXPECT_TRUE(made->getExtension().empty());
  EXPECT_EQ(before + 1, context->referenceCount());

  // Later calls give the same manager, whatever context they name.
  EXPECT_EQ(made, DefaultResourceManager::getDefault(nullptr));

  // The manager goes with the holder, and lets go of the context.
  destroyGlobals();
  EXPECT_EQ(before, context->referenceCount());

  // A manager of another class in the holder is the default all the same.
  initGlobals();
  lang::Ptr<ResourceManager> other = new OtherManager;
  globals()->defaultResourceManager = other;
  EXPECT_EQ(other.get(), DefaultResourceManager::getDefault(context));
  EXPECT_EQ(before, context->referenceCount());
}

} // namespace
