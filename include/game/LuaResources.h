#ifndef GAME_LUARESOURCES_H
#define GAME_LUARESOURCES_H

#include "game/Resources.h"
#include "game/SpriteNameCache.h"
#include "lua/LuaObject.h"

namespace gr {
class Context;
}

namespace lua {
class LuaState;
}

namespace game {

// The resource registry as the scripts' global table "res". The registry
// lives exactly as long as this object; the table may outlive it, and its
// functions then raise a script error instead of reaching the registry.
class LuaResources : public lua::LuaObject {
public:
  // Registers the functions on a new table and sets the global "res" to it.
  LuaResources(lua::LuaState* state, gr::Context* context);
  // Destroys the registry; LuaObject cuts the functions off from it.
  ~LuaResources() override;

  Resources& resources() { return resources_; }

private:
  template <class R>
  int create(lua::LuaState* state, R* (Resources::*create)(const lang::String&, bool));

  // Typed functions.
  void setPath(const lang::String& path);
  void createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond);
  void createAudioInput(float channels, float bitsPerSample, float samplesPerSecond);
  void releaseSpriteSheet(const lang::String& file);
  void releaseCompoSpriteSet(const lang::String& file);
  void releaseFont(const lang::String& file);
  void releaseTextGroupSet(const lang::String& file);
  void loadLocale(const lang::String& set, const lang::String& language);
  void useLocale(const lang::String& language);
  void useFont(const lang::String& font);
  void setClipRect(float x, float y, float width, float height);
  lang::String getText(const lang::String& set, const lang::String& id);
  void stopAudio(const lang::String& clip);
  void stopAllAudio();
  float getStringWidth(const lang::String& text);
  float getFontMaxAscending();
  float getFontMaxDescending();
  float getFontLeading();
  float getFontTracking();
  float getFontHeight();
  lang::String getLocale();
  void startAudioOutput();
  void stopAudioOutput();
  void startAudioInput();
  void stopAudioInput();
  void setMasterVolume(float volume);
  void setTrackVolume(float volume, float track);
  float getTrackVolume(float track);
  bool openURL(const lang::String& url);

  // Raw functions: they read their own arguments and push their results.
  int createSpriteSheet(lua::LuaState* state);
  int createCompoSpriteSet(lua::LuaState* state);
  int createBitmapFont(lua::LuaState* state);
  int createSystemFont(lua::LuaState* state);
  int createTextGroupSet(lua::LuaState* state);
  int createAudio(lua::LuaState* state);
  int drawSprite(lua::LuaState* state);
  int drawCompoSprite(lua::LuaState* state);
  int drawString(lua::LuaState* state);
  int playAudio(lua::LuaState* state);
  int isAudioPlaying(lua::LuaState* state);
  int getSpriteBounds(lua::LuaState* state);
  int getSpritePivot(lua::LuaState* state);
  int getCompoSpriteBounds(lua::LuaState* state);

  Resources resources_;
  SpriteNameCache sprites_; // drawSprite's lookups
};

} // namespace game

#endif
