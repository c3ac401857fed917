/*
 * Brings the game up, runs it frame by frame and takes it down again. Construction builds the
 * interpreter, registry and bundle, then start() loads the scripts and applies language and
 * volume. Between frames the shell's callbacks note key edges and cursor positions or call a
 * script function. update() then moves the zoom, evaluates touches, publishes the keys and runs
 * the script frame inside one scene before presenting it. The script host's Lua tables carry this
 * state to the scripts, so they must be filled before scriptHost_->update().
 */
#include "GameApp.h"

#include "GameConfig.h"
#include "audio/common/AudioInput.h"
#include "audio/common/AudioOutput.h"
#include "framework/OSInterface.h"
#include "game/LuaResources.h"
#include "game/Resources.h"
#include "game/TextGroupSet.h"
#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/SceneScope.h"
#include "host/GameLua.h"
#include "io/FileBundle.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/System.h"
#include "lang/Throwable.h"
#include "lua.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "pf/Locale.h"
#include "platform/File.h"

#include <box2d/box2d.h>
#include <cstring>

namespace {

const char kTexts[] = "TEXTS_BASIC";
const char kDefaultLanguage[] = "en_EN";

float clampVolume(float v) { return v < 0.f ? 0.f : v > 1.f ? 1.f : v; }

// settings.audioEnabled, true unless the scripts set it false.
bool audioEnabled(const lua::LuaTable& host) {
  if (!host.isTable("settings"))
    return true;
  lua::LuaTable settings = host.getTable("settings");
  return !settings.isBoolean("audioEnabled") || settings.getBoolean("audioEnabled");
}

} // namespace

GameApp::GameApp(framework::OSInterface* os, gr::Context* context)
    : HostOwner(os), zoom_(1.f), maxZoom_(MAX_ZOOM), zoomStart_(1.f), zoomTarget_(1.f),
      zoomElapsed_(-1.f), zoomDuration_(-1.f), referenceZoom_(1.f), audioActive_(false),
      sweepDistance_(0), sweepTime_(0.f), sweepSpeed_(0.f), gestureState_(0),
      previousGestureState_(0), pinchDistance_(-1.f), pinchStartZoom_(1.f),
      wasFullscreen_(true), context_(context),
      statistics_(StatisticsLog::periodFromEnvironment()) {
  resetGestures();
  std::memset(pressed_, 0, sizeof pressed_);
  std::memset(released_, 0, sizeof released_);
  GameConfig& config = gameConfig();

  luaState_ = new lua::LuaState();
  resources_.reset(new game::LuaResources(luaState_, context));
  // Must come before the getPath() calls below, which build the shader folder, resource root and
  // bundle paths from it.
  setPath(config.dataPath);
  context->setShaderPath(getPath("shaders/"));
  game::Resources& res = resources_->resources();
  res.setPath(getPath(lang::String()));
  // Starting as true keeps the first fullscreen frame from counting as a switch to fullscreen in
  // updateMultitouch().
  wasFullscreen_ = true;

  try {
    bundle_ = new io::FileBundle();
    // If this throws, no global bundle is installed, and start() then insists on a loose script
    // folder.
    io::FileBundle::load(getPath(lang::String()), bundle_, getPath("bundleIndex.idx"));
    io::FileBundle::setGlobalBundle(bundle_);
  } catch (const lang::Throwable&) {
    debugPrint("Can't find bundle, using files directly...\n");
  }

  // A constructor that throws never gets its destructor run, so the registry and the global bundle
  // are given up here before the error goes on.
  try {
    start(context);
  } catch (...) {
    releaseRegistry();
    uninstallBundle();
    throw;
  }
}

void GameApp::releaseRegistry() {
  resources_.reset();
}

// Withdraws the global bundle only while it is still this object's, so another one installed since
// stays in place.
void GameApp::uninstallBundle() {
  if (bundle_ && io::FileBundle::globalBundle() == bundle_.get())
    io::FileBundle::setGlobalBundle(nullptr);
}

void GameApp::start(gr::Context* context) {
  GameConfig& config = gameConfig();
  game::Resources& res = resources_->resources();
  // Before anything runs: the start-up scripts would each fail to open, and
  // then every callback would be missing. Loose files only: a bundle holds
  // the scripts under names of their own.
  const lang::String scriptFolder = getPath(config.scriptPath);
  if (!io::FileBundle::globalBundle() && !scriptFolder.empty() &&
      !platform::folderExists(scriptFolder.c_str()))
    lang::throwFormatted("scriptPath must be a folder in the data folder, not \"{0}\": there is "
                         "no folder {1}",
                         config.scriptPath, scriptFolder);
  scriptHost_ = new GameLua(luaState_, *this, context);
  lua::LuaTable& host = scriptHost_->table();
  // The scripts loaded below can read these values while they load; clearStrings() empties the
  // sources afterwards.
  host.setString("imagePath", config.imagePath);
  host.setString("fontPath", config.fontPath);
  host.setString("audioPath", config.audioPath);
  host.setString("localizationPath", config.localizationPath);
  host.setString("levelPath", config.levelPath);
  host.setString("scriptPath", config.scriptPath);
  host.setString("deviceModel", config.deviceModel);
  host.setBoolean("isLiteVersion", config.isLiteVersion);
  host.setBoolean("isBetaVersion", config.isBetaVersion);

  scriptHost_->loadStartUpScript("starTable", config.scriptPath + "/starLimits.lua");
  scriptHost_->loadStartUpScript(lang::String(), config.scriptPath + "/loadlist.lua");
  scriptHost_->reloadGameLogic(getPath(config.scriptPath + "/gamelogic.lua"));
  // Not earlier: scriptPath is needed for the three loads above. The two edition flags keep their
  // values.
  config.clearStrings();

  // Key edges noted during loading are dropped, and every key name gets a false entry so that the
  // first script call finds booleans, not nil.
  std::memset(pressed_, 0, sizeof pressed_);
  std::memset(released_, 0, sizeof released_);
  for (int code = 0; code < framework::KEY_COUNT; ++code) {
    const char* name = framework::keyName(code);
    scriptHost_->keyPressedTable().setBoolean(name, false);
    scriptHost_->keyReleasedTable().setBoolean(name, false);
    scriptHost_->keyHoldTable().setBoolean(name, false);
  }

  scriptHost_->call("createStartUpAssets");

  if (audio::AudioOutput* output = res.audioOutput()) {
    output->setTrackMaxVoices(0, 16);
    output->setTrackMaxVoices(1, 4);
    output->setTrackMaxVoices(2, 6);
    output->setTrackMaxVoices(3, 3);
  }

  chooseLanguage();

  float volume = 1.f;
  if (host.isTable("settings")) {
    lua::LuaTable settings = host.getTable("settings");
    // Read strictly: a value of another type (a numeric string from an
    // edited settings.lua) counts as none, so the game still starts.
    int type = settings.getType("volume");
    if (type == LUA_TNUMBER)
      volume = settings.getNumber("volume");
    else if (type != LUA_TNIL)
      debugPrint("GameApp: settings.volume is a %s, not a number: volume 1 is used\n",
                 lua_typename(nullptr, type));
  }
  if (audio::AudioOutput* output = res.audioOutput())
    output->setMasterVolume(volume);
  // Written into the settings table, where audioEnabled() looks, so activateAudio() leaves the
  // output unstarted.
  if (getOS() && getOS()->shouldDisableAudio() && host.isTable("settings"))
    host.getTable("settings").setBoolean("audioEnabled", false);

  zoomElapsed_ = -1.f;
  zoomDuration_ = -1.f;
  resetGestures();
}

GameApp::~GameApp() noexcept(false) {
  gameConfig().dataPath = lang::String();
  // The registry goes first: a script that reaches "res" or a host function
  // that needs the registry from the host's last calls gets a script error.
  releaseRegistry();
  // The host was built on the interpreter, so it has to go first; the bundle stays installed until
  // the host's last calls are over.
  scriptHost_.reset();
  luaState_.reset();
  uninstallBundle();
  bundle_.reset();
}

game::Resources* GameApp::resources() const {
  return resources_ ? &resources_->resources() : nullptr;
}

// Takes the first language in the locale's order that the text set holds: if A then B are wanted
// and only B is there, B is chosen. With no match the default stands. Without the text set, the
// locale is left alone.
void GameApp::chooseLanguage() {
  game::Resources& res = resources_->resources();
  game::TextGroupSet* set = res.textGroupSets().get(kTexts);
  if (!set)
    return;
  lang::String chosen(kDefaultLanguage);
  lang::Ptr<pf::Locale> locale = new pf::Locale();
  lang::Array<lang::String> wanted = locale->getLanguages();
  for (const lang::String& language : wanted) {
    if (set->languages().indexOf(language) >= 0) {
      chosen = language;
      break;
    }
  }
  res.loadLocale(kTexts, chosen);
  res.setLocale(chosen);
}

void GameApp::update(float dt, gr::Context* context, int) {
  if (statistics_.enabled())
    logStatistics();
  // Four or more fingers let go of the held keys and touches. The call names the base class, since
  // the override would also call gamePaused.
  if (getTouches().size() > 3)
    App::activate(false);
  if (zoomElapsed_ > -1.f) {
    zoomElapsed_ += dt;
    // Cubic ease-out: d runs from -1 to 0, so the factor runs from 0 to 1 and slows toward the
    // end. Going from 1 to 1.2 over 0.5 s, at 0.25 s d is -0.5, the factor 0.875 and the zoom
    // 1.175.
    float d = zoomElapsed_ / zoomDuration_ - 1.f;
    zoom_ = zoomStart_ + (d * d * d + 1.f) * (zoomTarget_ - zoomStart_);
    // A frame that oversteps the duration would carry the curve past the target, so the zoom is
    // set to it exactly.
    if (zoomElapsed_ > zoomDuration_) {
      zoomElapsed_ = -1.f;
      zoom_ = zoomTarget_;
    }
    zoom_ = zoom_ < MIN_ZOOM ? MIN_ZOOM : zoom_ > MAX_ZOOM ? MAX_ZOOM : zoom_;
  }
  // Both calls run after the animation and before the scripts: a pinch overrides the animated
  // zoom, and the script frame sees this frame's gestures and keys.
  updateMultitouch(dt);
  publishKeys();

  lua::LuaTable& host = scriptHost_->table();
  lua::LuaTable& pressed = scriptHost_->keyPressedTable();
  if (pressed.getBoolean("VOLUME_UP") || pressed.getBoolean("ADD"))
    stepVolume(0.1f);
  if (pressed.getBoolean("VOLUME_DOWN") || pressed.getBoolean("SUBTRACT"))
    stepVolume(-0.1f);

  // A one-time request from the scripts: the flag is cleared once served, or the window size would
  // be set again every frame.
  if (host.isString("deviceModel") && host.getString("deviceModel") == "iphone4" &&
      host.isBoolean("changeResolution") && host.getBoolean("changeResolution")) {
    if (host.isString("wantedResolution") && host.getString("wantedResolution") == "FULL") {
      getOS()->setWindowSize(context->getScreenWidth(), context->getScreenHeight());
      debugPrint("Retina resolution\n");
    } else {
      getOS()->setWindowSize(context->getScreenWidth() / 2, context->getScreenHeight() / 2);
      debugPrint("Half resolution\n");
    }
    host.setBoolean("changeResolution", false);
  }

  {
    // The inner block destroys the scope before present(), and also when the script update throws.
    gr::SceneScope scene(context);
    context->beginScene();
    context->clear(scriptHost_->backgroundColor(), true, true, true);
    scriptHost_->update(dt);
  }
  context->present();
  context->statistics.reset();
}

void GameApp::logStatistics() {
  if (!statistics_.frame(lang::currentTimeMicros()))
    return;
  StatisticsLog::Counts counts;
  counts.textures = gr::ContextObject::liveCount(gr::ContextObject::OBJECT_TEXTURE);
  audio::AudioOutput* output = resources_->resources().audioOutput();
  counts.voices = output ? output->voiceCount() : 0;
  counts.bodies = scriptHost_->world()->GetBodyCount();
  counts.luaKilobytes = lua_gc(luaState_->lua(), LUA_GCCOUNT, 0);
  debugNotice("%s", statistics_.line(counts).c_str());
}

// Hands the edges collected since the last frame to the scripts and clears them, so each lasts one
// frame. A key pressed and released between two frames shows up as both.
void GameApp::publishKeys() {
  lua::LuaTable& pressed = scriptHost_->keyPressedTable();
  lua::LuaTable& released = scriptHost_->keyReleasedTable();
  lua::LuaTable& hold = scriptHost_->keyHoldTable();
  for (int code = 0; code < framework::KEY_COUNT; ++code) {
    const char* name = framework::keyName(code);
    pressed.setBoolean(name, pressed_[code]);
    released.setBoolean(name, released_[code]);
    hold.setBoolean(name, keys[code]);
    pressed_[code] = false;
    released_[code] = false;
  }
}

// Steps from the output's current volume and stores the result in settings.volume, the key start()
// reads. At 0.95 a step of 0.1 is clamped to 1. Without an output the step counts from 0.
void GameApp::stepVolume(float step) {
  game::Resources& res = resources_->resources();
  audio::AudioOutput* output = res.audioOutput();
  float volume = clampVolume((output ? output->getMasterVolume() : 0.f) + step);
  if (output)
    output->setMasterVolume(volume);
  lua::readBy("", "the volume keys", [&] { return scriptHost_->table().getTable("settings"); })
      .setNumber("volume", volume);
}

void GameApp::keyDown(int key) {
  // The code is an array index, so one outside the key range is ignored.
  if (key >= 0 && key < framework::KEY_COUNT)
    pressed_[key] = true;
}

void GameApp::keyUp(int key) {
  if (key >= 0 && key < framework::KEY_COUNT)
    released_[key] = true;
}

void GameApp::resolutionChanged() {
  if (scriptHost_)
    scriptHost_->call("resolutionChanged", static_cast<float>(context_->getWidth()),
                      static_cast<float>(context_->getHeight()));
}

void GameApp::mouseMoved(int x, int y) {
  if (!scriptHost_)
    return;
  scriptHost_->cursorTable().setNumber("x", static_cast<float>(x));
  scriptHost_->cursorTable().setNumber("y", static_cast<float>(y));
}

void GameApp::activate(bool active) {
  App::activate(active);
  statistics_.pause();
  if (scriptHost_ && scriptHost_->gameLogicLoaded())
    scriptHost_->call(active ? "gameResumed" : "gamePaused");
}

// The requested state is recorded even without a registry. The result reflects the start of the
// output alone: when the output is absent, disabled in the settings or being stopped, it is true.
// The input starts whatever the settings say.
bool GameApp::activateAudio(bool active) {
  audioActive_ = active;
  game::Resources* res = resources();
  if (!res)
    return true;
  if (!active) {
    if (res->audioInput())
      res->audioInput()->stop();
    if (res->audioOutput())
      res->audioOutput()->stop();
    return true;
  }
  bool result = true;
  if (scriptHost_ && audioEnabled(scriptHost_->table()) && res->audioOutput())
    result = res->startAudioOutput();
  if (res->audioInput())
    res->startAudioInput();
  return result;
}

// Sets both values alike, unlike the wheel, which leaves the reference at the zoom before its
// step.
void GameApp::setZoom(float zoom) {
  zoom_ = zoom;
  referenceZoom_ = zoom;
}
