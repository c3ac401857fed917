// The driver's own pace for the sprite scene: a bare SDL2 + OpenGL 1 program
// that draws the same frame as the scene in scene/ without the engine. Every
// frame it clears, fills one client array with 10,000 16 x 16 textured quads
// (x, y, u, v per vertex, 4 vertices each, positions already in clip space)
// from one 64 x 64 sheet and draws them with one call, then swaps: by
// default glDrawArrays of GL_QUADS; "indexed" draws the corners as the
// triangles c0 c1 c2 and c2 c1 c3 with glDrawElements and 16-bit indices.
// The GL state is what the engine's alpha-sprite drawing sets: texturing
// with linear filtering, premultiplied blending, no depth test, no dither,
// the frame buffer's alpha masked off, a full-screen scissor box.
//
//     bench_sprites_bare [FRAMES [quads|indexed]]
//
// draws FRAMES frames (default 200). Like the scene it marks the end of the
// 20 warm-up frames and of the last frame, where bench/sprites.py reads the
// time, and prints the median and mean time from one frame's start to the
// next after the warm-up:
//     bare: timing from frame 20
//     bare: timing to frame 200
//     bare: 180 frames, median 21.93 ms, mean 22.10 ms
#include "SceneFrame.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace sceneframe;

struct Vertex {
  float x, y, u, v;
};

// The sheet: four 16 x 16 sprites side by side on a 64 x 64 image with a
// translucent border, premultiplied.
GLuint makeSheet() {
  std::vector<unsigned char> pixels(64 * 64 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned char* p = &pixels[(y * 64 + x) * 4];
      bool edge = x % 16 == 0 || x % 16 == 15 || y == 0 || y == 15;
      unsigned char a = edge ? 128 : 255;
      p[0] = (unsigned char)((x / 16 * 60 + 40) * a / 255);
      p[1] = (unsigned char)((y * 12) * a / 255);
      p[2] = (unsigned char)(200 * a / 255);
      p[3] = a;
    }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return name;
}

// The scene's sprites, corners in the order the mode draws them: around the
// quad for GL_QUADS, origin, +width, +height, both for the indexed triangles.
void fill(std::vector<Vertex>& quads, bool indexed) {
  const float kx = 2.f / WIDTH, ky = -2.f / HEIGHT;
  Vertex* v = quads.data();
  forEachSprite([&](int i, float x, float y) {
    float u0 = float(i % 4) * 0.25f, u1 = u0 + 0.25f;
    float left = x * kx - 1.f, right = (x + 16.f) * kx - 1.f;
    float top = y * ky + 1.f, bottom = (y + 16.f) * ky + 1.f;
    *v++ = {left, top, u0, 0.f};
    *v++ = {right, top, u1, 0.f};
    if (indexed) {
      *v++ = {left, bottom, u0, 0.25f};
      *v++ = {right, bottom, u1, 0.25f};
    } else {
      *v++ = {right, bottom, u1, 0.25f};
      *v++ = {left, bottom, u0, 0.25f};
    }
  });
}

} // namespace

int main(int argc, char** argv) {
  const int frames = framesArgument("bare", argc, argv);
  if (!frames)
    return 2;
  const std::string mode = argc > 2 ? argv[2] : "quads";
  if (mode != "quads" && mode != "indexed") {
    std::fprintf(stderr, "bare: the mode is quads or indexed\n");
    return 2;
  }
  const bool indexed = mode == "indexed";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = nullptr;
  for (int depth : {32, 24}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    window = SDL_CreateWindow("bare sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window)
      break;
  }
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);

  glViewport(0, 0, WIDTH, HEIGHT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, WIDTH, HEIGHT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  GLuint sheet = makeSheet();
  glClearColor(24 / 255.f, 32 / 255.f, 48 / 255.f, 1.f);

  std::vector<Vertex> quads(4 * SPRITES);
  std::vector<GLushort> indices;
  for (int q = 0; q < SPRITES; ++q)
    for (int corner : {0, 1, 2, 2, 1, 3})
      indices.push_back(GLushort(4 * q + corner));
  std::vector<double> times;
  Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  bool quit = false;
  for (int f = 0; f < frames && !quit; ++f) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT)
        quit = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    fill(quads, indexed);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &quads[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quads[0].u);
    if (indexed)
      glDrawElements(GL_TRIANGLES, 6 * SPRITES, GL_UNSIGNED_SHORT, indices.data());
    else
      glDrawArrays(GL_QUADS, 0, 4 * SPRITES);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    markFrame("bare", f, frames);
    SDL_GL_SwapWindow(window);
    Uint64 now = SDL_GetPerformanceCounter();
    if (f >= WARM_UP)
      times.push_back(1000.0 * double(now - last) / double(frequency));
    last = now;
  }
  glDeleteTextures(1, &sheet);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return report("bare", times) ? 0 : 1;
}
