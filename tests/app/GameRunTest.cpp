// The game end to end on the display (xvfb-run provides one): the program
// runs the sample's data folder, draws the title, ends on an Escape that
// arrives through the desktop, and saves settings.lua in the per-user folder.
#include "GameApp.h"
#include "framework/win32/WinMain.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Shader_Default.h"
#include "platform/Folders.h"
#include "support/MessageBoxStub.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int s_frames = 0;
int s_titlePixels = -1;

// The OpenGL 1 context, reading the title row of the third frame back
// before it is presented.
class WatchedContext : public gr::GL1_Context {
public:
  WatchedContext(platform::Window& window, int orientation) : GL1_Context(window, orientation) {}
  void present() override {
    if (++s_frames == 3) {
      std::vector<unsigned char> row(800 * 24 * 4);
      glReadPixels(0, 600 - 132, 800, 24, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
      s_titlePixels = 0;
      for (size_t i = 0; i < row.size(); i += 4)
        s_titlePixels += row[i] > 200 && row[i + 1] > 200 && row[i + 2] > 200;
    }
    GL1_Context::present();
  }
};

// The game, pressing Escape after the third frame. Other tests' windows on
// the same display may take the focus: it is given back at once, so that the
// frames go on.
class WatchedGame : public GameApp {
public:
  WatchedGame(framework::OSInterface* os, gr::Context* context) : GameApp(os, context) {}
  void activate(bool active) override {
    GameApp::activate(active);
    if (active)
      return;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
  }
  void update(float dt, gr::Context* context, int flags) override {
    GameApp::update(dt, context, flags);
    if (s_frames != 3)
      return;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e;
      SDL_zero(e);
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      e.key.keysym.sym = SDLK_ESCAPE;
      SDL_PushEvent(&e);
    }
  }
};

gr::Context* createContext(platform::Window& window, int orientation) {
  WatchedContext* context = new WatchedContext(window, orientation);
  try {
    gr::GL1_createShaderTemplates(*context);
  } catch (...) {
    delete context;
    throw;
  }
  return context;
}

void readConfig(framework::OSInterface* os, framework::AppConfig& config) {
  GameApp::readConfig(os, &config);
}

framework::App* createApp(framework::OSInterface* os, gr::Context* context) {
  return new WatchedGame(os, context);
}

TEST(GameRun, SampleRunsDrawsItsTitleAndEndsOnEscape) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    GTEST_SKIP() << "no X display";
  support::TempFolder home;
  support::TempFolder folder;
  support::ScopedEnv video("SDL_VIDEODRIVER", "x11");
  support::ScopedEnv xdg("XDG_DATA_HOME", home.path().c_str());
  // A frame limit far away, in case the Escape never arrives.
  support::ScopedEnv frames("TREBUCHET_FRAMES", "600");
  const std::string start = platform::workingFolder();

  // The sample's own configuration with its data path made absolute.
  std::string config = support::shellOutput("cat '" TREB_SAMPLE_FOLDER "/config.lua'");
  ASSERT_NE(std::string::npos, config.find("datapath = \"sample\""));
  config.replace(config.find("datapath = \"sample\""), 19, "datapath = \"" TREB_SAMPLE_FOLDER "\"");
  folder.write("config.lua", config);

  const framework::Program program = {&readConfig, &createApp, &createContext};
  std::string path = folder / "config.lua";
  std::vector<char*> argv = {const_cast<char*>("trebuchet"), &path[0], nullptr};
  s_frames = 0;
  support::MessageBoxStub boxes(platform::MessageBoxResult::Ok);
  EXPECT_EQ(0, framework::runMain(program, 2, argv.data()));
  EXPECT_TRUE(boxes.boxes().empty());
  platform::setWorkingFolder(start.c_str());

  EXPECT_GE(s_frames, 3);
  EXPECT_LT(s_frames, 30) << "Escape did not end the run";
  EXPECT_GT(s_titlePixels, 40);
  const std::string saved = home / "TrebuchetSample/Sample/settings.lua";
  EXPECT_EQ("1 number", support::shellOutput("lua5.1 -e 'dofile(\"" + saved +
                                             "\") io.write(launches, \" \", type(playtime))'"));
}

} // namespace
