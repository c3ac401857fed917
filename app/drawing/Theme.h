#ifndef APP_DRAWING_THEME_H
#define APP_DRAWING_THEME_H

#include "lang/Array.h"
#include "lang/String.h"

namespace game {
class Resources;
}
namespace gr {
class Context;
}
struct Camera;

// A level's look: background and ground colours, background layers that
// scroll with their own parallax factor and scale (tiled across the screen
// or placed one after another), and foreground layers tiled over the scene
// with the ground below them. Sprites are found by sheet and sprite name
// (an empty sheet: the global sprite name space); a missing one draws
// nothing. Main thread only.
class Theme {
public:
  // The most copies of one layer drawn in one call. A camera scale near 0
  // (or 0, negative, NaN) makes the screen span endless drawing units; the
  // tiling stops there instead of looping without end.
  enum { MAX_TILES = 1024 };

  struct Colour {
    float r, g, b; // 0..255
  };

  struct BackgroundLayer {
    lang::String sheet, sprite;
    float parallax, scale;
    bool tiled;
  };

  // Layers and colours as before the first theme: none, and black.
  Theme();

  // Forgets every layer.
  void clear();
  void setColours(const Colour& background, const Colour& ground);
  // The step factor of the first untiled background layer: startX / 16.
  void setCranesStart(float startX);
  void addBackgroundLayer(const lang::String& sheet, const lang::String& sprite, float parallax,
                          float scale, bool tiled);
  void addForegroundLayer(const lang::String& sheet, const lang::String& sprite);

  // The background layers in order, through the context's render state.
  void drawBackground(gr::Context& context, const game::Resources& resources,
                      const Camera& camera) const;
  // The ground (a rectangle from the first foreground layer's base down to
  // the bottom of the screen, the render state reset) and the foreground
  // layers over it.
  void drawForeground(gr::Context& context, const game::Resources& resources,
                      const Camera& camera) const;

  const Colour& backgroundColour() const { return background_; }
  const Colour& groundColour() const { return ground_; }
  int backgroundLayers() const { return bgSheets_.size(); }
  BackgroundLayer backgroundLayer(int i) const {
    return BackgroundLayer{bgSheets_[i], bgSprites_[i], bgParallax_[i], bgScales_[i], bgTiled_[i]};
  }
  int foregroundLayers() const { return fgSheets_.size(); }
  const lang::String& foregroundSprite(int i) const { return fgSprites_[i]; }
  float cranesStep() const { return cranesStep_; }

private:
  Colour background_;
  Colour ground_;
  lang::Array<lang::String> bgSheets_;
  lang::Array<lang::String> bgSprites_;
  lang::Array<float> bgParallax_;
  lang::Array<float> bgScales_;
  lang::Array<bool> bgTiled_;
  float cranesStep_;
  lang::Array<lang::String> fgSheets_;
  lang::Array<lang::String> fgSprites_;
};

#endif
