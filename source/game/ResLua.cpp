/*
 * Publishes resource, drawing, text and audio functions to Lua as the global table res, and
 * disables them when the object goes away. The constructor creates a registry table first, and add
 * records every registered closure in it. The destructor walks that table and clears the object
 * held in each closure, so functions that scripts saved elsewhere reach an error instead of a dead
 * object. Typed functions get converted arguments; raw ones read the stack and return their result
 * count. Both kinds work on the shared resources_ member.
 */
#include "game/LuaResources.h"

#include "audio/common/AudioInput.h"
#include "audio/common/AudioOutput.h"
#include "game/Sprite.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "pf/Launcher.h"

#include <climits>

namespace game {

namespace {

// There is no return statement because throwException leaves by throwing. The signature is the one
// callNative expects.
int destroyed(lua::LuaState&, lua_State*) {
  lang::throwException(lang::Exception(
      lang::Format("Trying to use the res table after its resources have been destroyed")));
}

// Runs adapter while the closure's object (upvalue 1) is set; the destructor
// clears it, so a function kept past the object raises a script error.
template <lua_CFunction adapter>
int guarded(lua_State* L) {
  // A null light userdata reads back as a null pointer, which is how a cleared closure is
  // recognised. destroyed throws a C++ exception, so it is run through callNative and not called
  // directly from this Lua callback. The test must come before adapter, which works on the object.
  if (!lua_touserdata(L, lua_upvalueindex(1)))
    return lua::LuaState::callNative(L, &destroyed);
  return adapter(L);
}

// Arguments 5 and 6, when given, are anchor keywords.
void readAnchors(lua::LuaState* state, int count, int anchors[2]) {
  // Missing keywords leave the caller's defaults in anchors. parseAnchor receives the whole pair,
  // so a position on the stack is not bound to one axis here.
  if (count >= 5)
    parseAnchor(state->toString(5), anchors);
  if (count >= 6)
    parseAnchor(state->toString(6), anchors);
}

// Gives the raw functions an argument as a string object of their own, filled by the toString
// overload that writes into its second parameter.
lang::String stringAt(lua::LuaState* state, int index) {
  lang::String s;
  state->toString(index, s);
  return s;
}

// Converts the three float arguments from a script to the integers of an audio format, in the
// order channels, bits, rate: 1, 16, 22050 describes mono 16-bit sound at 22050 samples per
// second.
audio::AudioFormat formatOf(float channels, float bitsPerSample, float samplesPerSecond) {
  return audio::AudioFormat(truncateToInt(channels), truncateToInt(bitsPerSample),
                            truncateToInt(samplesPerSecond));
}

} // namespace

// closures_ holds LUA_NOREF until the registry table exists, so it does not refer to some other
// registry entry in the meantime.
LuaResources::LuaResources(lua::LuaState* state, gr::Context* context)
    : lua::LuaObject(state), resources_(context), closures_(LUA_NOREF) {
  lua_State* L = state->lua();
  lua_newtable(L);
  // luaL_ref pops the new table and returns its registry key. This has to happen before the first
  // addTyped or addRaw, because add appends to the table through closures_.
  closures_ = luaL_ref(L, LUA_REGISTRYINDEX);
  addTyped("setPath", &LuaResources::setPath);
  addRaw("createSpriteSheet", &LuaResources::createSpriteSheet);
  addRaw("createCompoSpriteSet", &LuaResources::createCompoSpriteSet);
  addRaw("createBitmapFont", &LuaResources::createBitmapFont);
  addRaw("createSystemFont", &LuaResources::createSystemFont);
  addRaw("createTextGroupSet", &LuaResources::createTextGroupSet);
  addTyped("createAudioOutput", &LuaResources::createAudioOutput);
  addTyped("createAudioInput", &LuaResources::createAudioInput);
  addRaw("createAudio", &LuaResources::createAudio);
  addTyped("releaseSpriteSheet", &LuaResources::releaseSpriteSheet);
  addTyped("releaseCompoSpriteSet", &LuaResources::releaseCompoSpriteSet);
  addTyped("releaseFont", &LuaResources::releaseFont);
  addTyped("releaseTextGroupSet", &LuaResources::releaseTextGroupSet);
  addTyped("loadLocale", &LuaResources::loadLocale);
  addTyped("useLocale", &LuaResources::useLocale);
  addTyped("useFont", &LuaResources::useFont);
  addRaw("drawSprite", &LuaResources::drawSprite);
  addRaw("drawCompoSprite", &LuaResources::drawCompoSprite);
  addRaw("drawString", &LuaResources::drawString);
  addTyped("setClipRect", &LuaResources::setClipRect);
  // The script name getString leads to the C++ method getText; the two names differ on purpose of
  // the table, so search for both when changing it.
  addTyped("getString", &LuaResources::getText);
  addRaw("playAudio", &LuaResources::playAudio);
  addTyped("stopAudio", &LuaResources::stopAudio);
  addTyped("stopAllAudio", &LuaResources::stopAllAudio);
  addRaw("isAudioPlaying", &LuaResources::isAudioPlaying);
  addRaw("getSpriteBounds", &LuaResources::getSpriteBounds);
  addRaw("getSpritePivot", &LuaResources::getSpritePivot);
  addRaw("getCompoSpriteBounds", &LuaResources::getCompoSpriteBounds);
  addTyped("getStringWidth", &LuaResources::getStringWidth);
  addTyped("getFontMaxAscending", &LuaResources::getFontMaxAscending);
  addTyped("getFontMaxDescending", &LuaResources::getFontMaxDescending);
  addTyped("getFontLeading", &LuaResources::getFontLeading);
  addTyped("getFontTracking", &LuaResources::getFontTracking);
  addTyped("getFontHeight", &LuaResources::getFontHeight);
  addTyped("getLocale", &LuaResources::getLocale);
  addTyped("startAudioOutput", &LuaResources::startAudioOutput);
  addTyped("stopAudioOutput", &LuaResources::stopAudioOutput);
  addTyped("startAudioInput", &LuaResources::startAudioInput);
  addTyped("stopAudioInput", &LuaResources::stopAudioInput);
  addTyped("setMasterVolume", &LuaResources::setMasterVolume);
  addTyped("setTrackVolume", &LuaResources::setTrackVolume);
  addTyped("getTrackVolume", &LuaResources::getTrackVolume);
  addTyped("openURL", &LuaResources::openURL);
  // The table becomes global after its functions are in place. Scripts can copy a function out of
  // it from then on, which is why the closures are tracked separately from the table's fields.
  lua::LuaTable globals = state->globals();
  globals.setTable("res", this);
}

LuaResources::~LuaResources() {
  // Every function registered here, wherever scripts keep it, loses its object.
  lua_State* L = state()->lua();
  // The closure table stays on the stack through the loop and is not popped by hand; restore puts
  // the stack back when the destructor body ends.
  lua::LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, closures_);
  // Lua arrays start at 1, and add filled this one without gaps, so its length covers all recorded
  // closures. This body runs before resources_ is destroyed, so the functions are cut off while
  // the member still exists.
  for (int i = 1, n = static_cast<int>(lua_objlen(L, -1)); i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    // The null replaces upvalue 1, the object pointer that guarded tests. A closure's upvalue
    // belongs to the closure itself, so the change reaches whatever variable or table still refers
    // to that function.
    lua_pushlightuserdata(L, nullptr);
    lua_setupvalue(L, -2, 1);
    // lua_setupvalue has already popped the null, so one pop removes the function and brings the
    // closure table back to index -1 for the next round.
    lua_pop(L, 1);
  }
  // Frees the registry slot and lets the table be collected. Closures that scripts still hold live
  // on in their cleared state.
  luaL_unref(L, LUA_REGISTRYINDEX, closures_);
}

template <class R, class... A>
void LuaResources::addTyped(const char* name, R (LuaResources::*method)(A...)) {
  using M = R (LuaResources::*)(A...);
  // The binding points at the method parameter, which lives just for this call, so it must not be
  // kept after add returns. M and A preserve the exact signature for methodThunk, which needs them
  // to convert arguments and result.
  lua::MethodBinding binding{this, &method, static_cast<int>(sizeof method)};
  add(name, binding, &guarded<&lua::LuaObject::methodThunk<LuaResources, M, R, A...>>);
}

// Raw methods share one signature, so one adapter instance serves them all and no template is
// needed here. The binding again points at a parameter of this call.
void LuaResources::addRaw(const char* name, int (LuaResources::*method)(lua::LuaState*)) {
  lua::MethodBinding binding{this, &method, static_cast<int>(sizeof method)};
  add(name, binding, &guarded<&lua::LuaObject::rawMethodThunk<LuaResources>>);
}

// Common end of addTyped and addRaw. Registering through registerMethod alone would leave a
// closure out of the list, and the destructor could then not disable it.
void LuaResources::add(const char* name, const lua::MethodBinding& binding,
                       lua_CFunction adapter) {
  // This must come first, because the function is read back by name below.
  registerMethod(name, binding, adapter);
  lua_State* L = state()->lua();
  lua::LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, closures_);
  // The stack now holds the closure table with the object's table above it; fetching the field
  // puts the function on top, so the closure table is at -3.
  push();
  lua_getfield(L, -1, name);
  // Appends at length plus one: the first function goes to index 1 of the empty table, the second
  // to 2. lua_rawseti pops the function.
  lua_rawseti(L, -3, static_cast<int>(lua_objlen(L, -3)) + 1);
}

// Typed functions.

void LuaResources::setPath(const lang::String& path) { resources_.setPath(path); }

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

// The limits 0 and INT_MAX cover the complete text, so the script need not pass a length.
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

// Without an audio output there is nothing to stop, and the call quietly does nothing.
// stopAudioInput follows the same rule for the input.
void LuaResources::stopAudioOutput() {
  if (audio::AudioOutput* output = resources_.audioOutput())
    output->stop();
}

void LuaResources::startAudioInput() { resources_.startAudioInput(); }

void LuaResources::stopAudioInput() {
  if (audio::AudioInput* input = resources_.audioInput())
    input->stop();
}

// The volume goes straight to the output object, so a value given while there is none is not
// stored here. Scripts that rely on it should create the output first.
void LuaResources::setMasterVolume(float volume) {
  if (audio::AudioOutput* output = resources_.audioOutput())
    output->setMasterVolume(volume);
}

// Track volumes go through Resources, not through the output object as the master volume does. The
// float track number is converted to an integer first, as in getTrackVolume.
void LuaResources::setTrackVolume(float volume, float track) {
  resources_.setTrackVolume(volume, truncateToInt(track));
}

float LuaResources::getTrackVolume(float track) {
  return resources_.getTrackVolume(truncateToInt(track));
}

// Whatever happens to the request, the script gets true, so the value cannot be used to detect
// failure.
bool LuaResources::openURL(const lang::String& url) {
  pf::Launcher launcher;
  launcher.openURL(url);
  return true;
}

// Raw functions.

template <class R>
int LuaResources::create(lua::LuaState* state, R* (Resources::*create)(const lang::String&, bool)) {
  // Common path of the four create functions with a file and an optional reload flag. The method
  // pointer decides what is created; its result is ignored and the script receives no value. In
  // the flag test, toBoolean runs just when the type check has passed.
  lang::String file = stringAt(state, 1);
  // Only a boolean is a reload flag; anything else means no reload.
  bool reload = lua_type(state->lua(), 2) == LUA_TBOOLEAN && state->toBoolean(2);
  (resources_.*create)(file, reload);
  return 0;
}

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

// Accepts the call without creating a font: the arguments are read, their values are discarded,
// and the script gets no result.
int LuaResources::createSystemFont(lua::LuaState* state) {
  state->toString(1);
  if (lua_type(state->lua(), 2) == LUA_TBOOLEAN)
    state->toBoolean(2);
  return 0;
}

int LuaResources::createAudio(lua::LuaState* state) {
  // The name is the second argument and the file the first, but Resources takes them as file, then
  // clip.
  lang::String clip = stringAt(state, 2);
  lang::String file = stringAt(state, 1);
  // A third argument (a string) asked for a clip in memory; clips are always streamed.
  if (lua_gettop(state->lua()) >= 3)
    state->toString(3);
  resources_.createAudio(file, clip);
  return 0;
}

int LuaResources::drawSprite(lua::LuaState* state) {
  // The argument count is taken before anything else touches the stack, so it reflects what the
  // script passed. It decides both which anchors are read and whether a size is used.
  int count = lua_gettop(state->lua());
  lang::String sheet = stringAt(state, 1);
  lang::String sprite = stringAt(state, 2);
  float x = state->toNumber(3);
  float y = state->toNumber(4);
  int anchors[2] = {VPIVOT, HPIVOT};
  readAnchors(state, count, anchors);
  // Width and height count as a pair: eight arguments select the sized call, while seven fall back
  // to the unsized one.
  if (count >= 8) {
    float width = state->toNumber(7);
    float height = state->toNumber(8);
    resources_.drawSpriteSized(sheet, sprite, x, y, width, height, anchors[0], anchors[1]);
  } else {
    resources_.drawSprite(sheet, sprite, x, y, anchors[0], anchors[1]);
  }
  return 0;
}

int LuaResources::drawCompoSprite(lua::LuaState* state) {
  int count = lua_gettop(state->lua());
  lang::String set = stringAt(state, 1);
  lang::String name = stringAt(state, 2);
  float x = state->toNumber(3);
  float y = state->toNumber(4);
  // These defaults leave the composite at its own origin; anchor keywords align it by an edge or
  // the centre of its bounds instead.
  int anchors[2] = {VPIVOT, HPIVOT};
  readAnchors(state, count, anchors);
  resources_.drawCompoSprite(set, name, x, y, anchors[0], anchors[1]);
  return 0;
}

int LuaResources::drawString(lua::LuaState* state) {
  int count = lua_gettop(state->lua());
  lang::String set = stringAt(state, 1);
  lang::String id = stringAt(state, 2);
  float x = state->toNumber(3);
  float y = state->toNumber(4);
  // Text starts from the TOP and LEFT anchors, where sprites and composites start from the pivot.
  int anchors[2] = {TOP, LEFT};
  readAnchors(state, count, anchors);
  resources_.drawString(set, id, x, y, anchors[0], anchors[1]);
  return 0;
}

int LuaResources::playAudio(lua::LuaState* state) {
  int count = lua_gettop(state->lua());
  lang::String clip = stringAt(state, 1);
  // Defaults depend on the argument count, not on nil. A call with just a clip gives volume 1, no
  // loop and track 0, but in playAudio(clip, nil, true) the count is 3, so the nil is passed to
  // toNumber and does not become 1.
  float volume = count > 1 ? state->toNumber(2) : 1.f;
  bool loop = count > 2 ? state->toBoolean(3) : false;
  int track = count > 3 ? truncateToInt(state->toNumber(4)) : 0;
  lua_pushnumber(state->lua(), resources_.playAudio(clip, volume, loop, track));
  return 1;
}

int LuaResources::isAudioPlaying(lua::LuaState* state) {
  lua_State* L = state->lua();
  // The output may be null, and then the answer is false for voices and clips alike. Both branches
  // test it before calling isPlaying.
  audio::AudioOutput* output = resources_.audioOutput();
  bool playing = false;
  // A number is a voice id, a string (digits too) a clip name.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    int voice = truncateToInt(state->toNumber(1));
    playing = output && output->isPlaying(voice);
  } else if (lua_type(L, 1) == LUA_TSTRING) {
    // The name is first turned into a clip object; an unknown name that yields null counts as not
    // playing.
    audio::AudioClip* clip = resources_.getAudioClip(stringAt(state, 1));
    playing = output && clip && output->isPlaying(clip);
  }
  lua_pushboolean(L, playing ? 1 : 0);
  return 1;
}

int LuaResources::getSpriteBounds(lua::LuaState* state) {
  lang::String sheet = stringAt(state, 1);
  lang::String sprite = stringAt(state, 2);
  lua_State* L = state->lua();
  // Push order is result order, so a script reads width first and height second.
  lua_pushnumber(L, resources_.getSpriteWidth(sheet, sprite));
  lua_pushnumber(L, resources_.getSpriteHeight(sheet, sprite));
  return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state) {
  lang::String sheet = stringAt(state, 1);
  lang::String sprite = stringAt(state, 2);
  lua_State* L = state->lua();
  lua_pushnumber(L, resources_.getSpritePivotX(sheet, sprite));
  lua_pushnumber(L, resources_.getSpritePivotY(sheet, sprite));
  return 2;
}

int LuaResources::getCompoSpriteBounds(lua::LuaState* state) {
  lang::String set = stringAt(state, 1);
  lang::String name = stringAt(state, 2);
  // getCompoSpriteBounds must write all four values, since the array has no initial contents. They
  // are pushed from index 0 up, and the return value 4 has to match the number of pushes.
  int bounds[4];
  resources_.getCompoSpriteBounds(set, name, bounds);
  lua_State* L = state->lua();
  for (int b : bounds)
    lua_pushnumber(L, static_cast<lua_Number>(b));
  return 4;
}

} // namespace game
