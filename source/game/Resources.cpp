/*
 * Holds the loaded sprite sheets, composite sprite sets, fonts, text sets and audio clips in maps,
 * and draws, measures and plays them by name. File-based resources are stored under the key from
 * keyOf, audio clips under a name the caller picks. The sprites of stored sheets are also merged
 * into one global map, which has to be updated before the composite sets are linked again and
 * changed() is called. Text drawing needs createBitmapFont and then useFont; most audio calls
 * throw until createAudioOutput has run.
 */
#include "game/Resources.h"

#include "audio/AudioClip.h"
#include "audio/common/AudioInput.h"
#include "audio/common/AudioOutput.h"
#include "game/BitmapFont.h"
#include "game/CompoSprite.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaArguments.h"

#include <cmath>
#include <climits>

namespace game {

namespace {

const char kAllLanguages[] = "ALL";
const char kNoFontToMeasure[] = "No font is set while trying to get string width";

// The key of a resource made from a file: its base name.
lang::String keyOf(const lang::String& fileName) { return io::PathName(fileName).baseName(); }

// Clip edges are kept within +-1e9 (far off any screen) before they become
// integers, so that the context's device mapping, which subtracts two edges
// or an edge from a screen size, stays within int.
int clipEdge(float edge) {
  // The largest difference of two limited edges is 1e9 - (-1e9) = 2e9, still below the int maximum
  // of 2147483647. A NaN fails both comparisons and reaches truncateToInt unchanged.
  const float limit = 1e9f;
  return lua::truncateToInt(edge < -limit ? -limit : edge > limit ? limit : edge);
}

} // namespace

// The starting clip edges are stored in clipRect_ only; the render state of the context is first
// written by setClipRect. The starting locale has to be loaded in a text set before getString can
// read from that set.
Resources::Resources(gr::Context* context)
    : context_(context), clipRect_{-10000, -10000, 10000, 10000}, path_(""), locale_("en_EN") {}

Resources::~Resources() {}

void Resources::setPath(const lang::String& path) { path_ = io::PathName(path); }

// Gives the path to load from, with path_ in front. The map keys leave the folder out, so two
// files with the same base name in different folders share one entry, and the second create call
// returns the first file's resource unless reload is set.
lang::String Resources::resolve(const lang::String& fileName) const {
  return io::PathName(path_.path(), io::PathName(fileName).path()).path();
}

// Sprite sheets and the global sprite name space.

void Resources::addSprites(const SpriteSheet& sheet) {
  // A name already in the global map is overwritten, so among sheets that share a sprite name the
  // one added last answers lookups without a sheet name.
  for (SpriteSheet::Sprites::ConstIterator it(sheet.sprites()); it.next();)
    sprites_.put(it.key(), it.value());
}

void Resources::removeSprites(const SpriteSheet& sheet) {
  for (SpriteSheet::Sprites::ConstIterator it(sheet.sprites()); it.next();)
    sprites_.remove(it.key());
}

// Links each composite set against the sprites as they are now. Call it after sprites_ is up to
// date, since linking earlier would work from the old map.
void Resources::relink() {
  for (CompoSpriteSets::Iterator it(compoSpriteSets_); it.next();)
    if (CompoSpriteSet* set = it.value())
      set->link(*this);
  changed();
}

// Without reload a stored sheet is returned as it is and the file is not read. With reload, or for
// a new key, the sheet is loaded, swapped in and the composite sets are linked again.
SpriteSheet* Resources::createSpriteSheet(const lang::String& fileName, bool reload) {
  lang::String key = keyOf(fileName);
  if (!reload)
    if (SpriteSheet* stored = spriteSheets_.get(key))
      return stored;
  // Loading comes before any map is touched: if the constructor throws on a malformed file, the
  // old sheet and its global names stay in use.
  lang::Ptr<SpriteSheet> sheet = new SpriteSheet(context_, resolve(fileName));
  // Old names go before the new ones are added. Removal is by name, so the other order would erase
  // every sprite the two versions have in common, while this one also drops names the new version
  // no longer has.
  if (SpriteSheet* old = spriteSheets_.get(key))
    removeSprites(*old);
  addSprites(*sheet);
  spriteSheets_.put(key, sheet);
  relink();
  return sheet;
}

// The global names go first, then the composite sets link against the reduced map, and the sheet
// leaves its own map last, so it outlives the relinking. A sheet that isn't stored is ignored.
void Resources::releaseSpriteSheet(const lang::String& fileName) {
  lang::String key = keyOf(fileName);
  lang::Ptr<SpriteSheet> sheet = spriteSheets_.get(key);
  if (!sheet)
    return;
  debugPrint("Releasing spritesheet %s\n", fileName.c_str());
  removeSprites(*sheet);
  relink();
  spriteSheets_.remove(key);
}

Sprite* Resources::getSprite(const lang::String& name) { return sprites_.get(name); }

// An empty sheet name searches the global map; otherwise only the named sheet is searched, with no
// fallback to the global one. The sheet name is used as the key directly, without keyOf, so
// callers pass the base name and not a path. Returns null on a miss.
Sprite* Resources::findSprite(const lang::String& sheet, const lang::String& name) const {
  if (sheet.empty())
    return sprites_.get(name);
  SpriteSheet* stored = spriteSheets_.get(sheet);
  return stored ? stored->getSprite(name) : nullptr;
}

// Remembers each missing pair so that a sprite asked for in every frame is logged once and doesn't
// flood the output. Sheet "ui" and name "ok" give the key "ui/ok".
void Resources::noteMissingSprite(const lang::String& sheet, const lang::String& name) const {
  const lang::String key = sheet + "/" + name;
  if (missingSprites_.containsKey(key))
    return;
  missingSprites_.put(key, true);
  if (sheet.empty())
    debugNotice("Sprite not found: %s\n", name.c_str());
  else
    debugNotice("Sprite not found: %s in %s\n", name.c_str(), sheet.c_str());
}

// A miss is logged here, where the names are still known; the overload called at the end receives
// only the pointer, which is then null.
void Resources::drawSprite(const lang::String& sheet, const lang::String& name, float x, float y,
                           int vertical, int horizontal) {
  const Sprite* sprite = findSprite(sheet, name);
  if (!sprite)
    noteMissingSprite(sheet, name);
  drawSprite(sprite, x, y, vertical, horizontal);
}

void Resources::drawSpriteSized(const lang::String& sheet, const lang::String& name, float x,
                                float y, float width, float height, int vertical,
                                int horizontal) {
  const Sprite* sprite = findSprite(sheet, name);
  if (!sprite)
    noteMissingSprite(sheet, name);
  drawSpriteSized(sprite, x, y, width, height, vertical, horizontal);
}

// Like the three getters that follow, returns 0 for an unknown sprite and logs nothing, so a
// caller can't tell a missing sprite from a zero value.
int Resources::getSpriteWidth(const lang::String& sheet, const lang::String& name) const {
  Sprite* sprite = findSprite(sheet, name);
  return sprite ? sprite->width() : 0;
}

int Resources::getSpriteHeight(const lang::String& sheet, const lang::String& name) const {
  Sprite* sprite = findSprite(sheet, name);
  return sprite ? sprite->height() : 0;
}

int Resources::getSpritePivotX(const lang::String& sheet, const lang::String& name) const {
  Sprite* sprite = findSprite(sheet, name);
  return sprite ? sprite->pivotX() : 0;
}

int Resources::getSpritePivotY(const lang::String& sheet, const lang::String& name) const {
  Sprite* sprite = findSprite(sheet, name);
  return sprite ? sprite->pivotY() : 0;
}

// Converts position and size to left, top, right and bottom edges: 10, 20, 100, 50 becomes 10, 20,
// 110, 70. The sums are made in float, so a huge width can't overflow an int before clipEdge
// limits it. The edges are kept in clipRect_ as well as in the render state.
void Resources::setClipRect(float x, float y, float width, float height) {
  clipRect_[0] = clipEdge(x);
  clipRect_[1] = clipEdge(y);
  clipRect_[2] = clipEdge(x + width);
  clipRect_[3] = clipEdge(y + height);
  gr::RenderState& state = context_->getRenderState();
  for (int i = 0; i < 4; ++i)
    state.clipRect[i] = clipRect_[i];
}

// Composite sprites.

CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& fileName, bool reload) {
  lang::String key = keyOf(fileName);
  if (!reload)
    if (CompoSpriteSet* stored = compoSpriteSets_.get(key))
      return stored;
  // Built before the map changes, so an exception from the constructor leaves the stored set in
  // place.
  lang::Ptr<CompoSpriteSet> set = new CompoSpriteSet(resolve(fileName));
  compoSpriteSets_.put(key, set);
  // The global sprite map is untouched here, so the sets already stored need no new linking.
  changed();
  return set;
}

void Resources::releaseCompoSpriteSet(const lang::String& fileName) {
  lang::String key = keyOf(fileName);
  if (!compoSpriteSets_.get(key))
    return;
  debugPrint("Releasing spritesheet %s\n", fileName.c_str());
  compoSpriteSets_.remove(key);
  changed();
}

// With a set name only that set is searched. Without one the first match in the map's iteration
// order wins, so a name used in several sets should be asked for together with its set.
CompoSprite* Resources::findCompoSprite(const lang::String& set, const lang::String& name) const {
  if (!set.empty()) {
    CompoSpriteSet* stored = compoSpriteSets_.get(set);
    return stored ? stored->getCompoSprite(name) : nullptr;
  }
  for (CompoSpriteSets::ConstIterator it(compoSpriteSets_); it.next();)
    if (const CompoSpriteSet* stored = it.value())
      if (CompoSprite* composite = stored->getCompoSprite(name))
        return composite;
  return nullptr;
}

void Resources::drawCompoSprite(const lang::String& set, const lang::String& name, float x,
                                float y, int vertical, int horizontal) {
  if (CompoSprite* composite = findCompoSprite(set, name))
    composite->draw(context_, x, y, vertical, horizontal);
}

// Fills bounds in the order left, top, right, bottom; an unknown composite gives four zeros.
void Resources::getCompoSpriteBounds(const lang::String& set, const lang::String& name,
                                     int bounds[4]) const {
  CompoSprite* composite = findCompoSprite(set, name);
  bounds[0] = composite ? composite->left() : 0;
  bounds[1] = composite ? composite->top() : 0;
  bounds[2] = composite ? composite->right() : 0;
  bounds[3] = composite ? composite->bottom() : 0;
}

// Fonts and texts.

IFont* Resources::createBitmapFont(const lang::String& fileName, bool reload) {
  lang::String key = keyOf(fileName);
  if (!reload)
    if (IFont* stored = fonts_.get(key))
      return stored;
  lang::Ptr<IFont> font = new BitmapFont(context_, resolve(fileName));
  fonts_.put(key, font);
  // When the font in use is reloaded, the current font has to follow, or drawing would go on with
  // the old object until the next useFont.
  if (currentFont_ && key == currentFontName_)
    currentFont_ = font;
  return font;
}

// Only the map entry goes. If this font is in use, currentFont_ and its name stay set, and a later
// createBitmapFont with the same key replaces it there.
void Resources::releaseFont(const lang::String& fileName) {
  lang::String key = keyOf(fileName);
  if (!fonts_.get(key))
    return;
  debugPrint("Releasing font %s\n", fileName.c_str());
  fonts_.remove(key);
}

// An unknown name leaves the current font unchanged. The name is the key itself, so it is the base
// name of the font file.
void Resources::useFont(const lang::String& name) {
  if (IFont* font = fonts_.get(name)) {
    currentFont_ = font;
    currentFontName_ = name;
  }
}

// Shared guard of the text methods: throws with the caller's message when no useFont call has
// succeeded yet, so what it returns is not null.
IFont* Resources::fontFor(const char* message) const {
  if (!currentFont_)
    lang::throwFormatted(message);
  return currentFont_;
}

// Reads only the list of languages; the texts come with loadLocale. A reload therefore gives a set
// with no texts, and loadLocale has to run again before getString.
TextGroupSet* Resources::createTextGroupSet(const lang::String& fileName, bool reload) {
  lang::String key = keyOf(fileName);
  if (!reload)
    if (TextGroupSet* stored = textGroupSets_.get(key))
      return stored;
  lang::Ptr<TextGroupSet> set = new TextGroupSet(resolve(fileName));
  // Stored first: a set whose language list fails to read stays, without
  // languages, in place of the one before.
  textGroupSets_.put(key, set);
  set->readLanguages();
  return set;
}

void Resources::releaseTextGroupSet(const lang::String& fileName) {
  lang::String key = keyOf(fileName);
  if (!textGroupSets_.get(key))
    return;
  debugPrint("Releasing textgroupset %s\n", fileName.c_str());
  textGroupSets_.remove(key);
}

// For an unknown set the result is a reference to the id argument itself, so the caller must keep
// that string alive while using it. For a known set, getTextGroup throws if locale_ isn't loaded,
// and an id without a text gives the id.
const lang::String& Resources::getString(const lang::String& set, const lang::String& id) {
  TextGroupSet* stored = textGroupSets_.get(set);
  if (!stored)
    return id;
  return stored->getTextGroup(locale_)->getString(id);
}

void Resources::drawString(const lang::String& set, const lang::String& id, float x, float y,
                           int vertical, int horizontal) {
  // The font is checked first, so a missing font throws before the text lookup can throw or store
  // an unknown id.
  IFont* font = fontFor("No font is set while trying to draw string");
  font->drawString(context_, getString(set, id), x, y, vertical, horizontal);
}

// Measures the text exactly as passed; it is not looked up as an id the way drawString does.
int Resources::getStringWidth(const lang::String& text, int start, int count) {
  return fontFor(kNoFontToMeasure)->getStringWidth(text, start, count);
}

void Resources::getUnitWidths(const unsigned short* units, int count, int* widths) {
  fontFor(kNoFontToMeasure)->getUnitWidths(units, count, widths);
}

int Resources::getFontMaxAscending() {
  return fontFor("No font is set while trying to get font max ascending")->getMaxAscending();
}

int Resources::getFontMaxDescending() {
  return fontFor("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontLeading() {
  return fontFor("No font is set while trying to get font leading")->getLeading();
}

int Resources::getFontTracking() {
  return fontFor("No font is set while trying to get font tracking")->getTracking();
}

// Ascending 12 and descending 4 give 16; the leading is not part of the height.
int Resources::getFontHeight() {
  IFont* font = fontFor("No font is set while trying to get font height!");
  return font->getMaxAscending() + font->getMaxDescending();
}

// Loads one language of a set and drops its others. With en, de and fr listed, loading de releases
// en and fr, while "ALL" keeps everything. An unknown set is ignored, but a language the set
// doesn't list throws. locale_, which getString reads by, is not changed here.
void Resources::loadLocale(const lang::String& set, const lang::String& language) {
  TextGroupSet* stored = textGroupSets_.get(set);
  if (!stored)
    return;
  // Load first: a failure leaves the groups loaded before.
  stored->loadTextGroup(language);
  if (language == kAllLanguages)
    return;
  // The names come from the set's own list, so they pass the language check in releaseTextGroup,
  // including those that were never loaded.
  for (const lang::String& other : stored->languages())
    if (other != language)
      stored->releaseTextGroup(other);
}

// Audio.

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioFormat& format) {
  // Lets go of the old output before the new one is constructed; a single assignment would
  // construct the new one first. If the constructor throws, the member stays null and outputFor
  // throws until another output is created.
  audioOutput_ = nullptr;
  audioOutput_ = new audio::AudioOutput(format);
  return audioOutput_;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioFormat& format) {
  // Same order as for the output: the old input is let go before the new one is constructed.
  audioInput_ = nullptr;
  audioInput_ = new audio::AudioInput(format);
  return audioInput_;
}

// Shared guard of the calls that can't work without an output. Stopping the output, setting the
// master volume and asking whether something plays do without it and treat a missing output as
// nothing to do.
audio::AudioOutput* Resources::outputFor(const char* message) const {
  if (!audioOutput_)
    lang::throwFormatted(message);
  return audioOutput_;
}

// Loads the file on every call, as there is no lookup of a stored clip. The key is clipName, so
// one file can be stored under several names.
audio::AudioClip* Resources::createAudio(const lang::String& fileName,
                                         const lang::String& clipName) {
  audio::AudioOutput* output =
      outputFor("Trying to create audio but no audio output has been created");
  lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(output, resolve(fileName));
  // The clip about to be replaced is stopped while it can still be found by name. This comes after
  // the load, so a failed load leaves the old clip playing.
  if (audio::AudioClip* old = audioClips_.get(clipName))
    output->stop(old);
  audioClips_.put(clipName, clip);
  return clip;
}

audio::AudioClip* Resources::getAudioClip(const lang::String& clipName) const {
  return audioClips_.get(clipName);
}

// Returns what the output's play gives, or -1 for an unknown clip name. A missing output is not
// reported by -1 but throws.
int Resources::playAudio(const lang::String& clipName, float volume, bool loop, int track) {
  audio::AudioOutput* output =
      outputFor("Trying to play audio clip but no audio output has been created");
  audio::AudioClip* clip = audioClips_.get(clipName);
  return clip ? output->play(clip, volume, loop, track) : -1;
}

void Resources::stopAudio(const lang::String& clipName) {
  audio::AudioOutput* output =
      outputFor("Trying to stop audio clip but no audio output has been created");
  if (audio::AudioClip* clip = audioClips_.get(clipName))
    output->stop(clip);
}

void Resources::stopAllAudio() {
  outputFor("Trying to stop all audio clips but no audio output has been created")->stopAll();
}

bool Resources::startAudioOutput() {
  return outputFor("Trying to start audio output but no audio output has been created")->start();
}

bool Resources::startAudioInput() {
  if (!audioInput_)
    lang::throwFormatted("Trying to start audio input but no audio input has been created");
  return audioInput_->start();
}

void Resources::setTrackVolume(float volume, int track) {
  outputFor("Trying to set track volume but no audio output has been created")
      ->setTrackVolume(volume, track);
}

float Resources::getTrackVolume(int track) {
  return outputFor("Trying to get track volume but no audio output has been created")
      ->getTrackVolume(track);
}

// Does nothing without an output, so it may be called whether or not one was created;
// stopAudioInput works the same way.
void Resources::stopAudioOutput() {
  if (audioOutput_)
    audioOutput_->stop();
}

void Resources::stopAudioInput() {
  if (audioInput_)
    audioInput_->stop();
}

// Without an output the volume is dropped, not kept for one created later.
void Resources::setMasterVolume(float volume) {
  if (audioOutput_)
    audioOutput_->setMasterVolume(volume);
}

bool Resources::isAudioPlaying(int voice) const {
  return audioOutput_ && audioOutput_->isPlaying(voice);
}

// False when the output is missing, the name is unknown or the clip isn't playing.
bool Resources::isAudioPlaying(const lang::String& clipName) const {
  audio::AudioClip* clip = audioClips_.get(clipName);
  return audioOutput_ && clip && audioOutput_->isPlaying(clip);
}

} // namespace game
