#ifndef APP_HOST_GAMELUA_H
#define APP_HOST_GAMELUA_H

#include "drawing/Camera.h"
#include "drawing/Theme.h"
#include "drawing/Trajectories.h"
#include "host/ScriptCallbacks.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "pf/VideoPlayerObserver.h"
#include "res/RegistrySource.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameLuaBindings;
class HostOwner;
class GameScene;
class LuaPhysicsScripts;
class Particles;
class PhysicsWorld;
class RollingSounds;
class b2World;
namespace game {
class Resources;
}
namespace gr {
class Context;
}
namespace lua {
class LuaState;
}
namespace pf {
class VideoPlayer;
}

// The game's script host: its Lua table is the environment of the game's
// scripts and holds the game's Lua functions (GameLuaBindings), the input
// tables and what the scripts publish. It owns the physics world (over the
// host's table and its "objects" table), the particle effects (the global
// "particles"), the rolling sounds, the trajectories, the game scene with
// its masked-image drawer and the level theme. The
// operations below take plain values; the bindings read the scripts'
// arguments and call them. Main thread only; the interpreter state must
// outlive the host.
class GameLua : public lang::Object, public pf::VideoPlayerObserver, public RegistrySource {
public:
  // Registers the functions, publishes the input tables and the screen
  // size, makes the physics world, the particle effects (soft limit 40 with
  // factor 0.5, hard limit 125) and the rolling sounds and reads highscores.lua and
  // settings.lua from the per-user folder. owner is the application that
  // owns the host (its paths, keys, OS interface, zoom and audio state).
  GameLua(lua::LuaState* state, HostOwner& owner, gr::Context* context);
  // Runs the scripts' calculatePlaytime and saves settings.lua; a failure
  // of either is logged and the shut-down goes on.
  ~GameLua() override;
  GameLua(const GameLua&) = delete;
  GameLua& operator=(const GameLua&) = delete;

  // The scripts' environment.
  lua::LuaTable& table();
  const lua::LuaTable& table() const;
  // Calls the scripts' function name with the arguments (LuaTable::call);
  // the error for a missing one says what it is for (ScriptCallbacks).
  template <class... A>
  void call(const char* name, const A&... args) {
    table().call(callbacks_, name, args...);
  }

  // One frame: restarts a stopped audio output (audio active and
  // settings.audioEnabled true), publishes the screen size, the zoom and the
  // mouse as a touch. Physics off: stops the rolling sounds and calls the
  // scripts' update(dt, dt). Physics on: advances the world (removeBlocks
  // after each step), publishes hasMovingObjects, hasAwakeObjects and
  // hasMovingObjectsZeroTolerance, drives the rolling sounds, calls
  // update(dt, dt) and advances the particles.
  void update(float dt);

  // A table filled by running the per-user file as data (source that only
  // assigns constants: LuaTable::compileData). A missing file gives the
  // empty table. A file that is refused or does not run is kept aside under
  // the first free name of name + ".corrupt", ".corrupt.1", ... (logged), so that saving
  // over it loses nothing, and the empty table is returned. A file that
  // exists but does not open (no permission, a folder, a named pipe) or
  // cannot be kept aside gives the empty table and is never saved over
  // while the host lives (logged).
  lua::LuaTable readAppDataTable(const lang::String& fileName);
  // Runs the script path (resolved in the data directory, bundle-aware) in
  // a new table stored under tableName, or in the host's own table for the
  // empty name. A failure is logged ("Unable to load lua file %s\n") and
  // reported (Abort ends the program); otherwise it returns normally. A
  // stop signal that interrupts the script is no failure: its
  // lua::InterruptedException passes.
  void loadLuaFile(const lang::String& tableName, const lang::String& path);
  // loadLuaFile for a start-up script (starLimits.lua, loadlist.lua): while
  // it has failed and not loaded since, a missing callback's error names it
  // as the likely cause (ScriptCallbacks).
  void loadStartUpScript(const lang::String& tableName, const lang::String& path);
  // Runs the file at fullPath in the host's table when it was modified later
  // than the last file this loader ran (a file whose status cannot be read
  // is not), then calls updateValues and marks the game logic loaded. A
  // failure is reported and leaves the mark as it was; a stop signal's
  // lua::InterruptedException passes. The file counts as a start-up script.
  void reloadGameLogic(const lang::String& fullPath);

  // Levels and saved Lua files (GameLua_levels.cpp). Names that a script
  // gives for writing must stay in their folder: an absolute one or one with
  // a ".." component throws lang::Exception naming the function.
  //
  // Empties the world, the particles and the trajectories, reads blocks.lua
  // and particles.lua of the script path into blockTable and particleTable
  // and runs the data folder's name + ".lua" (source only) in a new table,
  // stored as loadedObjects. A level that does not load is logged ("Unable
  // to load level.\n") and leaves no loadedObjects; one interrupted by a
  // stop signal throws its lua::InterruptedException. Collisions are ignored
  // until it returns, also when it throws.
  void loadLevel(const lang::String& name);
  // The level made from the objects table (savedLevel) as the data folder's
  // name + ".lua", replaced whole.
  void saveLevel(const lang::String& name);
  // The host's table under tableName (none: the empty file) as Lua source
  // in the per-user folder (appData) or the data folder, replaced whole. A
  // per-user file that readAppDataTable could not read is left as it is (logged).
  void saveLuaFile(const lang::String& file, const lang::String& tableName, bool appData);
  // Makes the data folder's folder of that name; a failure is not reported.
  void createDirectory(const lang::String& name);
  // Whether a file or folder exists at the name, relative to the working folder.
  bool checkDirectory(const lang::String& name) const;

  // What the scripts' functions do.
  void requestExit();
  void print(const lang::String& text);
  // Each component clamped to 0 .. 255 and truncated; 0x00RRGGBB.
  void setBackgroundColor(float r, float g, float b);
  void captureMouse(bool on);
  bool isInFullScreenMode() const;
  // The first count of (x, y, scaleX, scaleY, angle, pivotX, pivotY) into
  // the context's render state: pairs and the angle as complete groups.
  void setRenderState(int count, const float values[7]);
  // Truncated (saturating) into the physics world, which keeps them.
  void setLevelLimits(float left, float right);
  // Whether the name opens in the data directory (bundle-aware).
  bool checkForLuaFile(const lang::String& name) const;
  // Logs the key of every entry of the host's table that is not a function.
  void printGlobals();
  void playVideo(const lang::String& name);
  void setMaxTranslation(float value);
  void setWorldScale(float scale);
  void setMaxWorldScale(float scale);
  void setGameOn(bool on);
  void unlockAchievement(const lang::String& a, const lang::String& b);

  // The scene's drawing (GameLua_drawing.cpp). The camera: the top left and
  // the world scale.
  Camera camera() const;
  // The objects, trajectories and particles (GameScene).
  void drawGame();
  // Selects the theme blockTable.themes[name], loading the script path's
  // blocks.lua into blockTable first when there is none (see readTheme).
  void setTheme(const lang::String& name);
  // The theme's colour as the background colour, then its background layers.
  void drawBackground();
  // The ground and the theme's foreground layers.
  void drawForeground();

  // A video ended: activate the window and the audio again.
  void videoFinished() override;

  uint32_t backgroundColor() const { return backgroundColor_; }
  bool gameLogicLoaded() const { return gameLogicLoaded_; }
  bool physicsEnabled() const { return physicsEnabled_; }
  void setPhysicsEnabled(bool on) { physicsEnabled_ = on; }
  bool editing() const;
  void setEditing(bool on);
  // Set while a level loads: collisions then change nothing.
  bool levelLoading() const;
  void setLevelLoading(bool on);
  float simulationScale() const { return simulationScale_; }
  void setSimulationScale(float scale) { simulationScale_ = scale; }
  float topLeftX() const { return topLeftX_; }
  float topLeftY() const { return topLeftY_; }
  void setTopLeft(float x, float y);
  float worldScale() const { return worldScale_; }
  PhysicsWorld& physics() const { return *physics_; }
  // The body-local vertices of the next polygon (clearVertices, addVertex).
  lang::Array<math::float2>& vertices() { return vertices_; }
  b2World* world() const;
  Particles& particles() const { return *particles_; }
  Trajectories& trajectories() { return trajectories_; }
  RollingSounds& rollingSounds() const { return *rolling_; }
  // The owner's resource registry. Once the owner has released it (the
  // host's last calls run after): lang::Exception "Trying to use {function}
  // after the resources have been destroyed", naming the script function
  // that reached it, a script error.
  game::Resources& resources() const override;
  gr::Context* context() const { return context_; }

  lua::LuaTable& keyPressedTable() { return keyPressed_; }
  lua::LuaTable& keyReleasedTable() { return keyReleased_; }
  lua::LuaTable& keyHoldTable() { return keyHold_; }
  lua::LuaTable& cursorTable() { return cursor_; }
  lua::LuaTable& multitouchSweepTable() { return multitouchSweep_; }
  lua::LuaTable& multitouchZoomTable() { return multitouchZoom_; }
  lua::LuaTable& objectsTable() { return objects_; }
  lua::LuaTable& clippedTextTable() { return clippedText_; }
  const Theme& theme() const { return theme_; }
  GameScene& scene() const { return *scene_; }

private:
  // loadLuaFile's work: whether the file ran; fullPath is the path it ran
  // or tried.
  bool runLuaFile(const lang::String& tableName, const lang::String& path, lang::String& fullPath);
  // The settings table as Lua source in the per-user folder.
  void saveSettings();
  // The full path of a per-user file.
  static lang::String userFilePath(const lang::String& fileName);
  // False (logged) for a per-user file that readAppDataTable could not read.
  bool mayReplaceUserFile(const lang::String& fileName) const;
  // Logs (for the terminal too) that the level file at path did not load,
  // and why, and drops loadedObjects.
  void levelNotLoaded(const lang::String& path, const lang::String& cause);

  gr::Context* context_;
  HostOwner& owner_;
  std::unique_ptr<GameLuaBindings> bindings_;
  ScriptCallbacks callbacks_;
  lua::LuaTable keyPressed_;
  lua::LuaTable keyReleased_;
  lua::LuaTable keyHold_;
  lua::LuaTable cursor_;
  lua::LuaTable multitouchSweep_;
  lua::LuaTable multitouchZoom_;
  lua::LuaTable objects_;
  lua::LuaTable clippedText_;
  uint32_t backgroundColor_;
  std::unique_ptr<LuaPhysicsScripts> physicsScripts_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Particles> particles_;
  std::unique_ptr<RollingSounds> rolling_;
  lang::Array<math::float2> vertices_;
  Trajectories trajectories_;
  std::unique_ptr<GameScene> scene_;
  Theme theme_;
  float simulationScale_;
  bool physicsEnabled_;
  bool gameLogicLoaded_;
  float topLeftX_;
  float topLeftY_;
  float worldScale_;
  // The full paths of the per-user files that must not be saved over.
  std::vector<lang::String> unreadableFiles_;
  lang::Ptr<pf::VideoPlayer> videoPlayer_;
};

#endif
