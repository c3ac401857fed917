#ifndef APP_GAMEAPP_H
#define APP_GAMEAPP_H

#include "StatisticsLog.h"
#include "framework/App.h"
#include "framework/KeyCode.h"
#include "host/HostOwner.h"
#include "lang/Ptr.h"

#include <memory>

namespace framework {
struct AppConfig;
class OSInterface;
} // namespace framework
namespace game {
class LuaResources;
class Resources;
} // namespace game
namespace io {
class FileBundle;
class InputStream;
} // namespace io
namespace lua {
class LuaState;
}
class GameLua;

// The game's application: owns the interpreter, the resource registry with
// its table "res", the packed bundle and the script host, and turns what the
// shell delivers (frames, key edges, mouse, wheel, activation) into the Lua
// tables and calls that the game scripts read. Main thread only.
class GameApp : public HostOwner {
public:
  // Zoom bounds of the wheel and the animation.
  static constexpr float MIN_ZOOM = 0.01f;
  static constexpr float MAX_ZOOM = 100.f;

  // Starts the game: interpreter, registry, bundle, script host, the
  // start-up scripts and createStartUpAssets, voice limits, language and
  // volume. Throws what a step throws but the bundle (loose files then) and
  // the start-up scripts (reported, start-up goes on).
  GameApp(framework::OSInterface* os, gr::Context* context);
  // Lets the registry go, then the script host (which runs calculatePlaytime
  // and saves settings.lua), the interpreter and the bundle.
  ~GameApp() noexcept(false) override;

  // Runs config.lua (or the script named by the first argument, relative to
  // the executable's folder, which becomes the working folder) and copies
  // its values into config and gameConfig(). Throws on any failure.
  static void readConfig(framework::OSInterface* os, framework::AppConfig* config);
  // Runs the configuration script in (with a new table of state as its
  // environment) and copies its values; the data path is prefixed with base.
  static void readConfig(lua::LuaState& state, io::InputStream& in, const lang::String& base,
                         framework::AppConfig* config);

  void update(float dt, gr::Context* context, int flags) override;
  void keyDown(int key) override;
  void keyUp(int key) override;
  void resolutionChanged() override;
  void mouseMoved(int x, int y) override;
  void mouseWheel(int steps) override;
  // Clears the held keys and touches; once the game logic is loaded, calls
  // gameResumed or gamePaused.
  void activate(bool active) override;
  // Starts (when settings.audioEnabled is not false) or stops the audio.
  bool activateAudio(bool active) override;

  // The two-finger gestures of one frame.
  void updateMultitouch(float dt);

  GameLua* scriptHost() const { return scriptHost_; }
  game::Resources* resources() const override;
  bool audioActive() const override { return audioActive_; }
  float zoom() const override { return zoom_; }
  float referenceZoom() const override { return referenceZoom_; }
  float maxZoom() const { return maxZoom_; }
  bool zoomAnimating() const { return zoomElapsed_ > -1.f; }
  int gestureState() const { return gestureState_; }
  // setWorldScale: zoom and reference zoom.
  void setZoom(float zoom) override;
  void setMaxZoom(float zoom) override { maxZoom_ = zoom; }

private:
  float zoom_;
  float maxZoom_;
  float zoomStart_;
  float zoomTarget_;
  float zoomElapsed_; // -1: no animation
  float zoomDuration_;
  float referenceZoom_;
  bool audioActive_;
  int sweepAnchor_[4];
  int sweepDistance_;
  float sweepTime_;
  float sweepSpeed_;
  int gestureState_;
  int previousGestureState_;
  float gestureStart_[4];
  float pinchDistance_;
  float pinchStartZoom_;
  lang::Ptr<io::FileBundle> bundle_;
  lang::Ptr<lua::LuaState> luaState_;
  lang::Ptr<GameLua> scriptHost_;
  std::unique_ptr<game::LuaResources> resources_;
  bool pressed_[framework::KEY_COUNT];
  bool released_[framework::KEY_COUNT];
  bool wasFullscreen_;
  gr::Context* context_; // the shell's; not held
  StatisticsLog statistics_; // TREBUCHET_STATS

  // Construction from the script host on (the bundle is installed by then).
  void start(gr::Context* context);
  // Releases the registry, telling the script host first (also when
  // construction fails once the host exists).
  void releaseRegistry();
  void uninstallBundle();
  void resetGestures();
  void publishKeys();
  void stepVolume(float step);
  void chooseLanguage();
  void setGestureState(int state);
  // The statistics line of this frame, when one is due.
  void logStatistics();
};

#endif
