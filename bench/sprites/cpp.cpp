// The sprite scene through the engine's C++ 2-D path, without the scripts:
// the frame of the bare program (bare.cpp) and of the scene's gamelogic.lua,
// drawn by game::Resources::drawSprite on the engine's window and context,
// each sprite found by name once, before the first frame.
// It loads the scene's sheet (SCENE/images/sheet.dat) and every frame takes
// the waiting window messages, clears the colour, depth and stencil
// buffers to the scene's background, draws the 10,000 sprites at the scene's
// positions and presents, as the game program does with the scene.
//
//     bench_sprites_cpp [FRAMES [SCENE]]
//
// draws FRAMES frames (default 200); SCENE is the scene's data folder
// (default: scene beside the program). Like the others it marks the end of
// the 20 warm-up frames and of the last frame, where bench/sprites.py reads
// the time, and prints the median and mean time from one frame's start to
// the next after the warm-up:
//     cpp: timing from frame 20
//     cpp: timing to frame 200
//     cpp: 180 frames, median 22.10 ms, mean 22.30 ms
#include "SceneFrame.h"

#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sceneframe;

const uint32_t BACKGROUND = 0xFF183040; // 24, 32, 48

// The folder of the program (argv[0]), with its slash; empty for none.
std::string folderOf(const char* program) {
  std::string path = program;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int run(int frames, const std::string& scene) {
  platform::WindowParams params;
  params.title = "C++ sprites";
  params.width = WIDTH;
  params.height = HEIGHT;
  platform::WindowSystem& desktop = platform::windowSystem();
  std::unique_ptr<platform::Window> window(desktop.createWindow(params));
  if (!window) {
    std::fprintf(stderr, "cpp: no window\n");
    return 1;
  }
  int result = 1;
  {
    lang::Ptr<gr::GL1_Context> context = gr::GL1_createContext(*window, 0);
    game::Resources resources(context);
    resources.setPath(scene.c_str());
    resources.createSpriteSheet("images/sheet.dat", false);

    // A C++ caller finds its sprites once and draws them by pointer.
    std::vector<float> xs(SPRITES), ys(SPRITES);
    std::vector<const game::Sprite*> sprites(SPRITES);
    const lang::String none;
    forEachSprite([&](int i, float x, float y) {
      xs[i] = x;
      ys[i] = y;
      const char name[3] = {'s', char('0' + i % 4), 0};
      sprites[i] = resources.findSprite(none, name);
    });
    if (std::find(sprites.begin(), sprites.end(), nullptr) != sprites.end()) {
      std::fprintf(stderr, "cpp: the sheet lacks a sprite s0 to s3\n");
      return 1;
    }

    std::vector<double> times;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    bool quit = false;
    for (int f = 0; f < frames && !quit; ++f) {
      platform::Message m;
      while (desktop.peekMessage(&m))
        if (m.message == platform::WM_QUIT || m.message == platform::WM_CLOSE)
          quit = true;
      context->clear(BACKGROUND, true, true, true);
      for (int i = 0; i < SPRITES; ++i)
        resources.drawSprite(sprites[i], xs[i], ys[i], game::VPIVOT, game::HPIVOT);
      markFrame("cpp", f, frames);
      context->present();
      context->statistics.reset();
      Clock::time_point now = Clock::now();
      if (f >= WARM_UP)
        times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    result = report("cpp", times) ? 0 : 1;
  }
  return result;
}

} // namespace

int main(int argc, char** argv) {
  const int frames = framesArgument("cpp", argc, argv);
  if (!frames)
    return 2;
  std::string scene = argc > 2 ? argv[2] : folderOf(argv[0]) + "scene";
  try {
    return run(frames, scene);
  } catch (const lang::Throwable& e) {
    std::fprintf(stderr, "cpp: %s\n", e.getMessage().format().c_str());
    return 1;
  }
}
