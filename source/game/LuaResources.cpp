/*
 * Exposes a Resources object to scripts as the global table res. The constructor registers the
 * functions and then publishes the table. Typed functions take ready C++ arguments and forward
 * them to resources_, while raw ones read the Lua stack themselves, which lets them handle
 * optional arguments, tell argument types apart or return several values. A raw function returns
 * the number of results it pushed. Scripts refer to sheets, fonts, sets and clips by name, so no
 * resource pointer is handed to them.
 */
#include "game/LuaResources.h"

#include "audio/AudioFormat.h"
#include "game/DrawArguments.h"
#include "game/Sprite.h"
#include "lua/LuaArguments.h"
#include "lua/LuaState.h"
#include "pf/Launcher.h"

#include <climits>

namespace game {

namespace {

// Script numbers arrive as floats, while the audio format is built from integers. The order is
// channels, bits per sample, samples per second, as in 2, 16, 44100.
audio::AudioFormat formatOf(float channels, float bitsPerSample, float samplesPerSecond) {
  return audio::AudioFormat(lua::truncateToInt(channels), lua::truncateToInt(bitsPerSample),
                            lua::truncateToInt(samplesPerSecond));
}

} // namespace

// sprites_ is constructed from resources_, and members are initialised in declaration order, so
// keep resources_ declared ahead of it.
LuaResources::LuaResources(lua::LuaState* state, gr::Context* context)
    : lua::LuaObject(state, "Trying to use the res table after its resources have been destroyed"),
      resources_(context), sprites_(resources_) {
  registerMethod("setPath", this, &LuaResources::setPath, "path");
  registerRawMethod<&LuaResources::createSpriteSheet>("createSpriteSheet", this, "file, reload");
  registerRawMethod<&LuaResources::createCompoSpriteSet>("createCompoSpriteSet", this,
                                                         "file, reload");
  registerRawMethod<&LuaResources::createBitmapFont>("createBitmapFont", this, "file, reload");
  registerRawMethod<&LuaResources::createSystemFont>("createSystemFont", this, "name, flag");
  registerRawMethod<&LuaResources::createTextGroupSet>("createTextGroupSet", this, "file, reload");
  registerMethod("createAudioOutput", this, &LuaResources::createAudioOutput,
                 "channels, bitsPerSample, samplesPerSecond");
  registerMethod("createAudioInput", this, &LuaResources::createAudioInput,
                 "channels, bitsPerSample, samplesPerSecond");
  registerRawMethod<&LuaResources::createAudio>("createAudio", this, "file, clip, kind");
  registerMethod("releaseSpriteSheet", this, &LuaResources::releaseSpriteSheet, "file");
  registerMethod("releaseCompoSpriteSet", this, &LuaResources::releaseCompoSpriteSet, "file");
  registerMethod("releaseFont", this, &LuaResources::releaseFont, "file");
  registerMethod("releaseTextGroupSet", this, &LuaResources::releaseTextGroupSet, "file");
  registerMethod("loadLocale", this, &LuaResources::loadLocale, "set, language");
  registerMethod("useLocale", this, &LuaResources::useLocale, "language");
  registerMethod("useFont", this, &LuaResources::useFont, "name");
  // The listed order matches the stack positions read in drawSprite: anchors at 5 and 6, width and
  // height at 7 and 8. Keep the two in step.
  registerRawMethod<&LuaResources::drawSprite>(
      "drawSprite", this, "sheet, sprite, x, y, anchor, anchor, width, height");
  registerRawMethod<&LuaResources::drawCompoSprite>("drawCompoSprite", this,
                                                    "set, name, x, y, anchor, anchor");
  registerRawMethod<&LuaResources::drawString>("drawString", this, "set, id, x, y, anchor, anchor");
  registerMethod("setClipRect", this, &LuaResources::setClipRect, "x, y, width, height");
  // Scripts see this as getString, although the C++ method is called getText.
  registerMethod("getString", this, &LuaResources::getText, "set, id");
  registerRawMethod<&LuaResources::playAudio>("playAudio", this, "clip, volume, loop, track");
  registerMethod("stopAudio", this, &LuaResources::stopAudio, "clip");
  registerMethod("stopAllAudio", this, &LuaResources::stopAllAudio);
  registerRawMethod<&LuaResources::isAudioPlaying>("isAudioPlaying", this, "voice or clip");
  registerRawMethod<&LuaResources::getSpriteBounds>("getSpriteBounds", this, "sheet, sprite");
  registerRawMethod<&LuaResources::getSpritePivot>("getSpritePivot", this, "sheet, sprite");
  registerRawMethod<&LuaResources::getCompoSpriteBounds>("getCompoSpriteBounds", this, "set, name");
  registerMethod("getStringWidth", this, &LuaResources::getStringWidth, "text");
  registerMethod("getFontMaxAscending", this, &LuaResources::getFontMaxAscending);
  registerMethod("getFontMaxDescending", this, &LuaResources::getFontMaxDescending);
  registerMethod("getFontLeading", this, &LuaResources::getFontLeading);
  registerMethod("getFontTracking", this, &LuaResources::getFontTracking);
  registerMethod("getFontHeight", this, &LuaResources::getFontHeight);
  registerMethod("getLocale", this, &LuaResources::getLocale);
  registerMethod("startAudioOutput", this, &LuaResources::startAudioOutput);
  registerMethod("stopAudioOutput", this, &LuaResources::stopAudioOutput);
  registerMethod("startAudioInput", this, &LuaResources::startAudioInput);
  registerMethod("stopAudioInput", this, &LuaResources::stopAudioInput);
  registerMethod("setMasterVolume", this, &LuaResources::setMasterVolume, "volume");
  registerMethod("setTrackVolume", this, &LuaResources::setTrackVolume, "volume, track");
  registerMethod("getTrackVolume", this, &LuaResources::getTrackVolume, "track");
  registerMethod("openURL", this, &LuaResources::openURL, "url");
  // Publishing comes last, so the table already has its functions when scripts can reach it
  // through res.
  lua::LuaTable globals = state->globals();
  globals.setTable("res", this);
}

LuaResources::~LuaResources() {}

// Typed functions.

void LuaResources::setPath(const lang::String& path) { resources_.setPath(path); }

// The arguments describe the sample format and go through formatOf, so output and input convert
// them in the same way.
void LuaResources::createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond) {
  resources_.createAudioOutput(formatOf(channels, bitsPerSample, samplesPerSecond));
}

void LuaResources::createAudioInput(float channels, float bitsPerSample, float samplesPerSecond) {
  resources_.createAudioInput(formatOf(channels, bitsPerSample, samplesPerSecond));
}

void LuaResources::releaseSpriteSheet(const lang::String& file) {
  resources_.releaseSpriteSheet(file);
}

void LuaResources::releaseCompoSpriteSet(const lang::String& file) {
  resources_.releaseCompoSpriteSet(file);
}

void LuaResources::releaseFont(const lang::String& file) { resources_.releaseFont(file); }

void LuaResources::releaseTextGroupSet(const lang::String& file) {
  resources_.releaseTextGroupSet(file);
}

void LuaResources::loadLocale(const lang::String& set, const lang::String& language) {
  resources_.loadLocale(set, language);
}

void LuaResources::useLocale(const lang::String& language) { resources_.setLocale(language); }

void LuaResources::useFont(const lang::String& font) { resources_.useFont(font); }

void LuaResources::setClipRect(float x, float y, float width, float height) {
  resources_.setClipRect(x, y, width, height);
}

lang::String LuaResources::getText(const lang::String& set, const lang::String& id) {
  return resources_.getString(set, id);
}

void LuaResources::stopAudio(const lang::String& clip) { resources_.stopAudio(clip); }

void LuaResources::stopAllAudio() { resources_.stopAllAudio(); }

// The range from 0 to INT_MAX asks for the width of the whole text, whatever its length. The
// integer result becomes a float because typed functions exchange numbers with scripts as floats.
float LuaResources::getStringWidth(const lang::String& text) {
  return static_cast<float>(resources_.getStringWidth(text, 0, INT_MAX));
}

float LuaResources::getFontMaxAscending() {
  return static_cast<float>(resources_.getFontMaxAscending());
}

float LuaResources::getFontMaxDescending() {
  return static_cast<float>(resources_.getFontMaxDescending());
}

float LuaResources::getFontLeading() { return static_cast<float>(resources_.getFontLeading()); }

float LuaResources::getFontTracking() { return static_cast<float>(resources_.getFontTracking()); }

float LuaResources::getFontHeight() { return static_cast<float>(resources_.getFontHeight()); }

lang::String LuaResources::getLocale() { return resources_.locale(); }

void LuaResources::startAudioOutput() { resources_.startAudioOutput(); }

void LuaResources::stopAudioOutput() { resources_.stopAudioOutput(); }

void LuaResources::startAudioInput() { resources_.startAudioInput(); }

void LuaResources::stopAudioInput() { resources_.stopAudioInput(); }

void LuaResources::setMasterVolume(float volume) { resources_.setMasterVolume(volume); }

// The track number arrives as a float like other script numbers and has to be made an integer
// before it can select a track. getTrackVolume converts it the same way, so both address the same
// track for the same argument.
void LuaResources::setTrackVolume(float volume, float track) {
  resources_.setTrackVolume(volume, lua::truncateToInt(track));
}

float LuaResources::getTrackVolume(float track) {
  return resources_.getTrackVolume(lua::truncateToInt(track));
}

// The result is a constant true: it tells the script that the request was made, not whether
// anything opened.
bool LuaResources::openURL(const lang::String& url) {
  pf::Launcher launcher;
  launcher.openURL(url);
  return true;
}

// Raw functions.

template <class R>
int LuaResources::create(lua::LuaState* state, R* (Resources::*create)(const lang::String&, bool)) {
  // Shared body of the create functions that take a file and a reload flag. The member pointer
  // picks the Resources method, and R lets those methods return different types. The returned
  // pointer is dropped, so scripts keep using the file name, for example to release the resource
  // later.
  lang::String file = lua::stringArgument(*state, 1);
  // Only a boolean is a reload flag; anything else means no reload.
  bool reload = lua_type(state->lua(), 2) == LUA_TBOOLEAN && state->toBoolean(2);
  (resources_.*create)(file, reload);
  return 0;
}

// R is deduced from the Resources method passed here. A new resource kind with the same two
// arguments needs just such a wrapper and a registration in the constructor.
int LuaResources::createSpriteSheet(lua::LuaState* state) {
  return create(state, &Resources::createSpriteSheet);
}

int LuaResources::createCompoSpriteSet(lua::LuaState* state) {
  return create(state, &Resources::createCompoSpriteSet);
}

int LuaResources::createBitmapFont(lua::LuaState* state) {
  return create(state, &Resources::createBitmapFont);
}

int LuaResources::createTextGroupSet(lua::LuaState* state) {
  return create(state, &Resources::createTextGroupSet);
}

// Reads its arguments and drops them: no font is created and nothing is returned, yet scripts may
// still call the function. The type check keeps a second argument that is not a boolean from being
// read as one.
int LuaResources::createSystemFont(lua::LuaState* state) {
  state->toString(1);
  if (lua_type(state->lua(), 2) == LUA_TBOOLEAN)
    state->toBoolean(2);
  return 0;
}

// Scripts pass the file first and the clip name second. The clip name is what playAudio, stopAudio
// and isAudioPlaying take afterwards.
int LuaResources::createAudio(lua::LuaState* state) {
  lang::String clip = lua::stringArgument(*state, 2);
  lang::String file = lua::stringArgument(*state, 1);
  // A third argument (a string) asked for a clip in memory; clips are always streamed.
  lua::optString(*state, 3, "");
  resources_.createAudio(file, clip);
  return 0;
}

// The sprite is looked up through sprites_ using the argument strings and their lengths, instead
// of passing both names to Resources as drawCompoSprite does. Without anchor keywords the sprite
// is placed by its pivot.
int LuaResources::drawSprite(lua::LuaState* state) {
  DrawArguments a(*state, VPIVOT, HPIVOT);
  const Sprite* sprite = sprites_.find(a.set, a.setLength, a.name, a.nameLength);
  // Both size arguments are needed. With seven arguments the width alone is ignored and the sprite
  // takes the unsized path.
  if (a.count >= 8) {
    float width = state->toNumber(7);
    float height = state->toNumber(8);
    resources_.drawSpriteSized(sprite, a.x, a.y, width, height, a.anchors[0], a.anchors[1]);
  } else {
    resources_.drawSprite(sprite, a.x, a.y, a.anchors[0], a.anchors[1]);
  }
  return 0;
}

// Takes no size: arguments after the sixth are not read. The defaults VPIVOT and HPIVOT keep the
// composite's own origin at x, y.
int LuaResources::drawCompoSprite(lua::LuaState* state) {
  DrawArguments a(*state, VPIVOT, HPIVOT);
  resources_.drawCompoSprite(a.set, a.name, a.x, a.y, a.anchors[0], a.anchors[1]);
  return 0;
}

// Text defaults to TOP and LEFT, unlike the sprite functions, which default to the pivot. The
// second string is a text id within the set, not the text to be drawn.
int LuaResources::drawString(lua::LuaState* state) {
  DrawArguments a(*state, TOP, LEFT);
  resources_.drawString(a.set, a.name, a.x, a.y, a.anchors[0], a.anchors[1]);
  return 0;
}

// Everything after the clip name is optional: a call with just a name plays at volume 1, without
// looping, on track 0. The number pushed back comes from Resources and can be handed to
// isAudioPlaying as a voice id.
int LuaResources::playAudio(lua::LuaState* state) {
  lang::String clip = lua::stringArgument(*state, 1);
  float volume = lua::optNumber(*state, 2, 1.f);
  bool loop = lua::optBoolean(*state, 3, false);
  int track = lua::truncateToInt(lua::optNumber(*state, 4, 0.f));
  lua::pushNumber(*state, resources_.playAudio(clip, volume, loop, track));
  return 1;
}

// lua_type reports the actual type without conversion, so the string "12" is looked up as a clip
// name and the number 12 as a voice. Any other type, or no argument, gives false.
int LuaResources::isAudioPlaying(lua::LuaState* state) {
  lua_State* L = state->lua();
  bool playing = false;
  // A number is a voice id, a string (digits too) a clip name.
  if (lua_type(L, 1) == LUA_TNUMBER)
    playing = resources_.isAudioPlaying(lua::truncateToInt(state->toNumber(1)));
  else if (lua_type(L, 1) == LUA_TSTRING)
    playing = resources_.isAudioPlaying(lua::stringArgument(*state, 1));
  lua::pushBoolean(*state, playing);
  return 1;
}

// Returns two numbers, width and then height. No position is included, unlike the four values of
// getCompoSpriteBounds.
int LuaResources::getSpriteBounds(lua::LuaState* state) {
  lang::String sheet = lua::stringArgument(*state, 1);
  lang::String sprite = lua::stringArgument(*state, 2);
  lua::pushNumber(*state, resources_.getSpriteWidth(sheet, sprite));
  lua::pushNumber(*state, resources_.getSpriteHeight(sheet, sprite));
  return 2;
}

// Results are pushed in the order x, y, which is the order in which a script receives them.
int LuaResources::getSpritePivot(lua::LuaState* state) {
  lang::String sheet = lua::stringArgument(*state, 1);
  lang::String sprite = lua::stringArgument(*state, 2);
  lua::pushNumber(*state, resources_.getSpritePivotX(sheet, sprite));
  lua::pushNumber(*state, resources_.getSpritePivotY(sheet, sprite));
  return 2;
}

int LuaResources::getCompoSpriteBounds(lua::LuaState* state) {
  lang::String set = lua::stringArgument(*state, 1);
  lang::String name = lua::stringArgument(*state, 2);
  // The array starts uninitialised, so getCompoSpriteBounds has to fill all four entries before
  // they are pushed. Scripts receive them in array order, which makes that order part of the
  // script interface.
  int bounds[4];
  resources_.getCompoSpriteBounds(set, name, bounds);
  for (int b : bounds)
    lua::pushNumber(*state, b);
  return 4;
}

} // namespace game
