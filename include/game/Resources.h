#ifndef GAME_RESOURCES_H
#define GAME_RESOURCES_H

#include "audio/AudioFormat.h"
#include "game/CompoSpriteSet.h"
#include "game/IFont.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "io/PathName.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace audio {
class AudioClip;
class AudioInput;
class AudioOutput;
} // namespace audio

namespace gr {
class Context;
}

namespace game {

class CompoSprite;
class Sprite;

// The game's named 2-D resources: sprite sheets with one global name space
// of their sprites, composite sprite sets, fonts, text-group sets and audio
// clips, with the audio output and input. Resources made from a file are
// stored under the file's base name (no folder, no extension); every other
// call takes that name exactly. Unknown names are not errors: drawing draws
// nothing, queries answer 0. Main thread only.
//
// Pointers handed out (sprites, composites, sheets) last until the resource
// is released or reloaded; generation() tells when to look them up again.
// The selected font is held, so releasing or reloading it never leaves the
// selection dangling: storing a font under the selected name selects the
// new one, releasing it keeps the old one in use until another is chosen.
class Resources : public lang::Object, public SpriteProvider {
public:
  using SpriteSheets =
      lang::Hashtable<lang::String, lang::Ptr<SpriteSheet>, lang::Hash<lang::String>>;
  using Sprites = lang::Hashtable<lang::String, Sprite*, lang::Hash<lang::String>>;
  using CompoSpriteSets =
      lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet>, lang::Hash<lang::String>>;
  using Fonts = lang::Hashtable<lang::String, lang::Ptr<IFont>, lang::Hash<lang::String>>;
  using TextGroupSets =
      lang::Hashtable<lang::String, lang::Ptr<TextGroupSet>, lang::Hash<lang::String>>;
  using AudioClips =
      lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip>, lang::Hash<lang::String>>;

  // Nothing loaded; the language is "en_EN". context is not held.
  explicit Resources(gr::Context* context);
  ~Resources() override;

  // The folder that file names are resolved against (normalised).
  void setPath(const lang::String& path);

  // Each returns the resource now stored under the file's base name. Without
  // reload a stored one is returned and no file read. A failed load leaves
  // the tables as they were, except that a text-group set is stored before
  // its language list is read and stays when that read fails. A new sheet's sprites enter the global name space, replacing
  // those of the same name, and every composite is resolved again; a new
  // composite set stays unresolved until the next sheet change.
  SpriteSheet* createSpriteSheet(const lang::String& fileName, bool reload);
  CompoSpriteSet* createCompoSpriteSet(const lang::String& fileName, bool reload);
  IFont* createBitmapFont(const lang::String& fileName, bool reload);
  TextGroupSet* createTextGroupSet(const lang::String& fileName, bool reload);
  // Replaces the output (or input), which starts stopped; the old one is let
  // go first, so a failure leaves none.
  audio::AudioOutput* createAudioOutput(const audio::AudioFormat& format);
  audio::AudioInput* createAudioInput(const audio::AudioFormat& format);
  // A clip streamed from the file, stored under clipName; the voices of a
  // clip it replaces are stopped.
  audio::AudioClip* createAudio(const lang::String& fileName, const lang::String& clipName);

  // Let go of the resource under the file's base name; nothing when absent.
  // A released sheet's sprite names leave the global name space (also those
  // that a later sheet had taken over) and the composites are resolved again.
  void releaseSpriteSheet(const lang::String& fileName);
  void releaseCompoSpriteSet(const lang::String& fileName);
  void releaseFont(const lang::String& fileName);
  void releaseTextGroupSet(const lang::String& fileName);

  // The global sprite name space.
  Sprite* getSprite(const lang::String& name) override;
  // An empty sheet (or set) name means the global name space (or every set
  // in turn); otherwise the stored resource of exactly that name.
  Sprite* findSprite(const lang::String& sheet, const lang::String& name) const;
  // Called when a sprite that a script asked for by name (to draw, or to show
  // an object with) is not there: the first time for each name (in a sheet,
  // or in the global name space for an empty sheet) it logs the notice
  // "Sprite not found: <name>" (with " in <sheet>" for a sheet); after that
  // it says nothing, so a script drawing it every frame does not flood the
  // terminal.
  void noteMissingSprite(const lang::String& sheet, const lang::String& name) const;
  CompoSprite* findCompoSprite(const lang::String& set, const lang::String& name) const;

  void drawSprite(const lang::String& sheet, const lang::String& name, float x, float y,
                  int vertical, int horizontal);
  void drawSpriteSized(const lang::String& sheet, const lang::String& name, float x, float y,
                       float width, float height, int vertical, int horizontal);
  // The same for a sprite found before (null: nothing drawn); inline, for
  // callers that draw many.
  void drawSprite(const Sprite* sprite, float x, float y, int vertical, int horizontal) {
    if (sprite)
      sprite->draw(context_, sprite->sheet(), x, y, sprite->width(), sprite->height(), vertical,
                   horizontal);
  }
  void drawSpriteSized(const Sprite* sprite, float x, float y, float width, float height,
                       int vertical, int horizontal) {
    if (sprite)
      sprite->draw(context_, sprite->sheet(), x, y, width, height, vertical, horizontal);
  }
  int getSpriteWidth(const lang::String& sheet, const lang::String& name) const;
  int getSpriteHeight(const lang::String& sheet, const lang::String& name) const;
  int getSpritePivotX(const lang::String& sheet, const lang::String& name) const;
  int getSpritePivotY(const lang::String& sheet, const lang::String& name) const;
  void drawCompoSprite(const lang::String& set, const lang::String& name, float x, float y,
                       int vertical, int horizontal);
  // left, top, right, bottom; all 0 when not found.
  void getCompoSpriteBounds(const lang::String& set, const lang::String& name, int bounds[4]) const;
  // Remembers (x, y, x + width, y + height) truncated and sets it as the
  // clip rectangle of the context's render state.
  void setClipRect(float x, float y, float width, float height);
  const int* clipRect() const { return clipRect_; }

  // Selects the font stored under exactly that name; nothing when none is.
  void useFont(const lang::String& name);
  IFont* currentFont() const { return currentFont_; }
  const lang::String& currentFontName() const { return currentFontName_; }
  // The text of id in the set's group of the current language, id itself for
  // an unknown set (or id); the reference lasts while id and the group do.
  // Throws when that language is not loaded in the set.
  const lang::String& getString(const lang::String& set, const lang::String& id);
  // With the current font (lang::Exception "No font is set while trying to
  // ..." without one).
  void drawString(const lang::String& set, const lang::String& id, float x, float y, int vertical,
                  int horizontal);
  int getStringWidth(const lang::String& text, int start, int count);
  // IFont::getUnitWidths; the same exception as getStringWidth.
  void getUnitWidths(const unsigned short* units, int count, int* widths);
  int getFontMaxAscending();
  int getFontMaxDescending();
  int getFontLeading();
  int getFontTracking();
  int getFontHeight();
  // Loads language into the set (an unknown set: nothing), then lets the
  // set's other languages go; a failed load leaves the set as it was. The
  // current language is not changed.
  void loadLocale(const lang::String& set, const lang::String& language);
  const lang::String& locale() const { return locale_; }
  void setLocale(const lang::String& language) { locale_ = language; }

  // Audio through the output; each throws lang::Exception "Trying to ...
  // but no audio output has been created" (or input) without one.
  int playAudio(const lang::String& clipName, float volume, bool loop, int track);
  void stopAudio(const lang::String& clipName);
  void stopAllAudio();
  bool startAudioOutput();
  bool startAudioInput();
  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track);
  // The same without an output or input: nothing, or false.
  void stopAudioOutput();
  void stopAudioInput();
  void setMasterVolume(float volume);
  bool isAudioPlaying(int voice) const;
  bool isAudioPlaying(const lang::String& clipName) const;
  audio::AudioClip* getAudioClip(const lang::String& clipName) const;
  audio::AudioOutput* audioOutput() const { return audioOutput_; }
  audio::AudioInput* audioInput() const { return audioInput_; }

  const SpriteSheets& spriteSheets() const { return spriteSheets_; }
  const Sprites& sprites() const { return sprites_; }
  const CompoSpriteSets& compoSpriteSets() const { return compoSpriteSets_; }
  const Fonts& fonts() const { return fonts_; }
  const TextGroupSets& textGroupSets() const { return textGroupSets_; }
  gr::Context* context() const { return context_; }

private:
  // fileName normalised and joined to the resource folder.
  lang::String resolve(const lang::String& fileName) const;
  IFont* fontFor(const char* message) const;
  audio::AudioOutput* outputFor(const char* message) const;
  void addSprites(const SpriteSheet& sheet);
  void removeSprites(const SpriteSheet& sheet);
  // Resolves every composite again and ends the lookups handed out.
  void relink();

  gr::Context* context_;
  int clipRect_[4];
  lang::Ptr<audio::AudioOutput> audioOutput_;
  lang::Ptr<audio::AudioInput> audioInput_;
  lang::Ptr<IFont> currentFont_;
  lang::String currentFontName_;
  io::PathName path_;
  lang::String locale_;
  TextGroupSets textGroupSets_;
  SpriteSheets spriteSheets_;
  Sprites sprites_;
  Fonts fonts_;
  AudioClips audioClips_;
  CompoSpriteSets compoSpriteSets_;
  // The names noteMissingSprite has reported.
  mutable lang::Hashtable<lang::String, bool, lang::Hash<lang::String>> missingSprites_;
};

} // namespace game

#endif
