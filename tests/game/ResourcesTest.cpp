/*
 * Drives game::Resources directly and checks how sheets, composites, texts, fonts and audio are
 * stored, replaced, released and looked up. Resources loaded from files are kept under the base
 * name of their path, and the tests follow that key through load, reload and release. Results are
 * read from the draws in a RecordingContext, from the stored maps and from the captured log. Order
 * matters within a test, because a later load can take over names and re-link composites. A second
 * fixture at the end sends extreme clip edges through a recorded OpenGL 1 context.
 */
#include "support/RecordingContext.h"
#include "VolmFixtures.h"

#include "game/CompoSprite.h"
#include "game/IFont.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "gr/support/RecordedContext.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

using gametest::RecordingContext;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("resources.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fixtures_->made());
    res.setPath(fixtures_->folder().c_str());
  }

  // Where the draws since the last call went, as "image-file x,y".
  std::string drawn() {
    std::string s;
    for (const gametest::DrawCall& d : context.draws) {
      // Without a slash rfind() returns npos, and npos + 1 wraps to 0, so a bare name is kept
      // whole.
      std::string image = d.image.substr(d.image.rfind('/') + 1);
      s += (s.empty() ? "" : " ") + image + "@" + std::to_string(int(d.x)) + "," +
           std::to_string(int(d.y));
    }
    context.draws.clear();
    return s;
  }

  static gametest::VolmFixtures* fixtures_;
  // Declared first and so destroyed last: it covers the whole life of res, and counts include
  // everything since the start of the test unless log.clear() is called.
  support::LogCapture log;
  RecordingContext context;
  game::Resources res{&context};
};

gametest::VolmFixtures* ResourcesTest::fixtures_ = nullptr;

TEST_F(ResourcesTest, FileResourcesAreKeyedByBaseName) {
  game::SpriteSheet* menu = res.createSpriteSheet("gfx/menu.dat", false);
  ASSERT_NE(menu, nullptr);
  // The image is looked for in the folder of the data file, not directly in the resource path.
  EXPECT_EQ(context.imagesMade.back(), fixtures_->path("gfx/menu.png"));
  EXPECT_EQ(res.spriteSheets().get("menu").get(), menu);
  // play: 20 x 10, pivot (10, 5).
  res.drawSprite("menu", "play", 50, 50, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "menu.png@50,50");
  // Draws use the sheet name exactly as stored. The path that loaded the sheet is not reduced to
  // menu here, so it finds nothing.
  res.drawSprite("gfx/menu.dat", "play", 50, 50, game::TOP, game::LEFT);
  res.drawSprite("menu", "stop", 50, 50, game::TOP, game::LEFT);
  res.drawSprite("nosuch", "play", 50, 50, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "");
  res.drawSprite("", "play", 50, 50, game::VPIVOT, game::HPIVOT);
  // BOTTOM and RIGHT use the sprite's own 20 x 10, giving 50 - 20 = 30 and 50 - 10 = 40. The
  // requested 40 x 40 would give 10 and 10. The pivot draw before it lands at 50 - 10 = 40 and 50
  // - 5 = 45.
  res.drawSpriteSized("menu", "play", 50, 50, 40, 40, game::BOTTOM, game::RIGHT);
  EXPECT_EQ(drawn(), "menu.png@40,45 menu.png@30,40");
  EXPECT_EQ(res.getSpriteWidth("menu", "play"), 20);
  EXPECT_EQ(res.getSpriteHeight("", "play"), 10);
  EXPECT_EQ(res.getSpritePivotX("menu", "play"), 10);
  EXPECT_EQ(res.getSpritePivotY("menu", "play"), 5);
  // Queries answer 0 for an unknown sheet or sprite and do not throw.
  EXPECT_EQ(res.getSpriteWidth("gfx/menu.dat", "play"), 0);
  EXPECT_EQ(res.getSpritePivotY("menu", "nosuch"), 0);

  // A sprite missing from a draw is noted once per name; queries note nothing.
  for (int i = 0; i < 3; ++i) {
    // This sprite was already missed once above, so four draws share one note. The sized draw
    // below names no sheet and gets a note of its own.
    res.drawSprite("menu", "stop", 50, 50, game::TOP, game::LEFT);
    res.drawSpriteSized("", "stop", 50, 50, 4, 4, game::TOP, game::LEFT);
  }
  EXPECT_EQ(log.count("Sprite not found: play in gfx/menu.dat\n"), 1);
  EXPECT_EQ(log.count("Sprite not found: stop in menu\n"), 1);
  EXPECT_EQ(log.count("Sprite not found: play in nosuch\n"), 1);
  EXPECT_EQ(log.count("Sprite not found: stop\n"), 1);
  EXPECT_EQ(log.countContaining("Sprite not found"), 4);

  // Without a folder the name is used as it is (normalised).
  game::Resources bare(&context);
  bare.createSpriteSheet((fixtures_->folder() + "/gfx/./menu.dat").c_str(), false);
  // The "./" is gone from the image path, which shows the normalising.
  EXPECT_EQ(context.imagesMade.back(), fixtures_->path("gfx/menu.png"));
  EXPECT_NE(bare.getSprite("play"), nullptr);
}

TEST_F(ResourcesTest, ReloadReadsAgainAndReplacesTheSprites) {
  game::SpriteSheet* first = res.createSpriteSheet("a.dat", false);
  size_t made = context.imagesMade.size();
  EXPECT_EQ(res.createSpriteSheet("a.dat", false), first);
  // The base name is a again, so the stored sheet comes back and the path in other is not read.
  EXPECT_EQ(res.createSpriteSheet("other/a.dat", false), first) << "same key";
  EXPECT_EQ(context.imagesMade.size(), made) << "nothing read";

  // The key decides what is replaced, so a file from another folder can take the place of the
  // first sheet.
  game::SpriteSheet* second = res.createSpriteSheet("reloaded/a.dat", true);
  EXPECT_EQ(context.imagesMade.size(), made + 1);
  EXPECT_EQ(res.spriteSheets().get("a").get(), second);
  // The new sheet holds only wall; its old sprites left the name space.
  EXPECT_EQ(res.getSprite("wall"), second->getSprite("wall"));
  EXPECT_EQ(res.getSprite("button"), nullptr);
  EXPECT_EQ(res.sprites().size(), 1);

  // A failed load leaves everything as it was.
  EXPECT_EQ(support::thrown<io::IOException>([&] { res.createSpriteSheet("broken/a.dat", true); }),
            "Unexpected end of file in " + fixtures_->path("broken/a.dat") + ".");
  EXPECT_EQ(res.spriteSheets().get("a").get(), second);
  EXPECT_EQ(res.getSprite("wall"), second->getSprite("wall"));
  EXPECT_NE(support::thrown<io::IOException>([&] { res.createSpriteSheet("gone.dat", false); }), "");
  // The failed load of gone.dat left no entry behind.
  EXPECT_EQ(res.spriteSheets().size(), 1);
}

TEST_F(ResourcesTest, ReleasingASheetRemovesItsNamesWhoeverHoldsThem) {
  res.createSpriteSheet("a.dat", false);
  game::SpriteSheet* b = res.createSpriteSheet("b.dat", false);
  // Both sheets have a button, and the one loaded last holds the name when no sheet is given.
  EXPECT_EQ(res.getSprite("button"), b->getSprite("button"));
  res.drawSprite("", "button", 10, 10, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "sheet.png@10,10");

  log.clear();
  // The folder differs but the key is still a. The log line shows the name as it was passed, not
  // the key.
  res.releaseSpriteSheet("sub/a.dat");
  EXPECT_EQ(log.count("Releasing spritesheet sub/a.dat\n"), 1);
  EXPECT_EQ(res.getSprite("button"), nullptr) << "B's button went with A's name";
  EXPECT_EQ(res.getSprite("wall"), nullptr);
  // The first sheet has no roof, so that name stays.
  EXPECT_EQ(res.getSprite("roof"), b->getSprite("roof"));
  res.drawSprite("", "button", 10, 10, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "");
  // Naming the sheet goes past the shared names, so the button of b is still found there.
  res.drawSprite("b", "button", 10, 10, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "sheet.png@10,10");

  // Drops the release line and the note about the missing button, so the text must be empty after
  // the calls below.
  log.clear();
  res.releaseSpriteSheet("a.dat");
  res.releaseFont("a.dat");
  res.releaseTextGroupSet("a.dat");
  res.releaseCompoSpriteSet("a.dat");
  EXPECT_EQ(log.text(), "") << "absent keys release nothing and log nothing";
}

TEST_F(ResourcesTest, CompositesResolveAtSheetChanges) {
  // compo.dat: house = wall at (0, 0) and roof at (0, -20); lonely = an unknown sprite.
  res.createSpriteSheet("b.dat", false); // roof
  res.createCompoSpriteSet("compo.dat", false);
  int bounds[4];
  res.getCompoSpriteBounds("compo", "house", bounds);
  // The OR of four values is 0 only when all four are 0.
  EXPECT_EQ(bounds[0] | bounds[1] | bounds[2] | bounds[3], 0) << "loaded after the sheets: unresolved";
  res.drawCompoSprite("compo", "house", 0, 0, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "");

  res.createSpriteSheet("a.dat", false); // wall (10 x 20, pivot (5, 20)); button
  res.getCompoSpriteBounds("compo", "house", bounds);
  // The wall spans (-5, -20) to (5, 0). The roof is 16 x 4 with its pivot at (8, 4), so at (0,
  // -20) it spans (-8, -24) to (8, -20). The bounds enclose both.
  EXPECT_EQ(bounds[0], -8);
  EXPECT_EQ(bounds[1], -24);
  EXPECT_EQ(bounds[2], 8);
  EXPECT_EQ(bounds[3], 0);
  res.drawCompoSprite("compo", "house", 100, 100, game::TOP, game::LEFT);
  // The corner (-8, -24) goes to (100, 100), so the wall is drawn at (-5 + 8, -20 + 24) past it,
  // which is (103, 104).
  EXPECT_EQ(drawn(), "sheet.png@103,104 sheet.png@100,100");
  res.drawCompoSprite("", "house", 100, 100, game::VPIVOT, game::HPIVOT);
  EXPECT_EQ(drawn(), "sheet.png@95,80 sheet.png@92,76");
  res.getCompoSpriteBounds("compo", "lonely", bounds);
  EXPECT_EQ(bounds[0] | bounds[1] | bounds[2] | bounds[3], 0);

  // An empty set name finds a composite in any set.
  res.createCompoSpriteSet("more.dat", false);
  // The wall is loaded, but no sheet has changed since this set was read, so tower still has no
  // parts to draw.
  res.drawCompoSprite("", "tower", 0, 0, game::VPIVOT, game::HPIVOT);
  EXPECT_EQ(drawn(), "");
  res.releaseSpriteSheet("b.dat"); // re-links: tower's wall resolves, house loses its roof
  res.drawCompoSprite("", "tower", 0, 0, game::VPIVOT, game::HPIVOT);
  // The pivot of the wall is (5, 20), so at the origin it is drawn at (-5, -20).
  EXPECT_EQ(drawn(), "sheet.png@-5,-20");
  res.getCompoSpriteBounds("compo", "house", bounds);
  // With the roof gone the bounds shrink to those of the wall.
  EXPECT_EQ(bounds[0], -5);
  EXPECT_EQ(bounds[1], -20);
  EXPECT_EQ(bounds[2], 5);
  EXPECT_EQ(bounds[3], 0);
  // An unknown set or composite is passed over without an exception.
  res.drawCompoSprite("nosuch", "house", 0, 0, 0, 0);
  res.drawCompoSprite("", "nosuch", 0, 0, 0, 0);
  EXPECT_EQ(drawn(), "");
  res.getCompoSpriteBounds("", "nosuch", bounds);
  EXPECT_EQ(bounds[0] | bounds[1] | bounds[2] | bounds[3], 0);

  log.clear();
  res.releaseCompoSpriteSet("more.dat");
  // Composite sets are logged with the word spritesheet too, so a search of the log cannot tell
  // the two kinds apart.
  EXPECT_EQ(log.count("Releasing spritesheet more.dat\n"), 1);
  EXPECT_EQ(res.findCompoSprite("", "tower"), nullptr);
}

TEST_F(ResourcesTest, LinksFollowSheetChanges) {
  res.createSpriteSheet("a.dat", false);
  // A link is made from the owner and a name, and get() must give the current sprite of that name
  // after any change of sheets. The links hold a pointer to res, so res has to outlive them.
  game::SpriteLink wall(&res, "wall");
  game::SpriteLink button(&res, "button");
  EXPECT_EQ(wall.get(), res.getSprite("wall"));
  // The tests compare generations for a difference alone; the number itself has no promised value.
  unsigned generation = res.generation();

  res.createSpriteSheet("reloaded/a.dat", true);
  EXPECT_NE(res.generation(), generation);
  EXPECT_EQ(wall.get(), res.getSprite("wall"));
  // The y of 30 tells the new wall from the old one, which a comparison with res.getSprite() alone
  // would not.
  EXPECT_EQ(wall.get()->y(), 30) << "the reloaded sheet's wall";
  EXPECT_EQ(button.get(), nullptr);
  res.releaseSpriteSheet("a.dat");
  EXPECT_EQ(wall.get(), nullptr);

  // Read again because the reload and the release above have moved it on.
  generation = res.generation();
  res.createCompoSpriteSet("compo.dat", false);
  EXPECT_NE(res.generation(), generation) << "composite sets count as changes too";
}

TEST_F(ResourcesTest, ClipRectTruncatesTheSums) {
  struct Case {
    // Input is a corner and a size, while rect holds the edges left, top, right and bottom. Row
    // one gives 10.7 + 5.6 = 16.3, so 16. Row two cuts toward zero: -1.5 becomes -1, and -1.5 + 1
    // = -0.5 becomes 0.
    float x, y, w, h;
    // With x NaN the right edge is NaN too and becomes 0. Floats near 1e9 are 64 apart, so 1e9 -
    // 64 is exactly 999999936 and is kept as just inside the limit, while -1e9 - 100 falls outside
    // and is held at -1e9.
    int rect[4];
  } cases[] = {
      {10.7f, 20.2f, 5.6f, 5.6f, {10, 20, 16, 25}},
      {-1.5f, -0.5f, 1.0f, 3.9f, {-1, 0, 0, 3}},
      // Kept within +-1e9 (NaN is 0).
      {NAN, 1e30f, -1e30f, INFINITY, {0, 1000000000, 0, 1000000000}},
      {-1e30f, -INFINITY, 2e30f, 0.f, {-1000000000, -1000000000, 1000000000, -1000000000}},
      {-1e9f - 100.f, 1e9f - 64.f, 0.f, 0.f, {-1000000000, 999999936, -1000000000, 999999936}},
  };
  // Before the first call the rectangle is already set, reaching 10000 either way.
  EXPECT_EQ(res.clipRect()[0], -10000);
  EXPECT_EQ(res.clipRect()[3], 10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    res.setClipRect(c.x, c.y, c.w, c.h);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(res.clipRect()[i], c.rect[i]) << i;
      // The same edges must arrive in the render state, not just in the copy kept by res.
      EXPECT_EQ(context.getRenderState().clipRect[i], c.rect[i]) << i;
    }
  }
}

TEST_F(ResourcesTest, TextsInTheCurrentLanguage) {
  EXPECT_EQ(res.locale(), "en_EN");
  EXPECT_EQ(res.getString("text", "hello"), "hello") << "unknown set";
  game::TextGroupSet* set = res.createTextGroupSet("text.dat", false);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(res.textGroupSets().get("text").get(), set);
  EXPECT_EQ(set->languages().size(), 2);
  // A known set with no loaded language throws, unlike the unknown set above, which hands back the
  // id.
  EXPECT_EQ(support::thrown<lang::Exception>([&] { res.getString("text", "hello"); }),
            "Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"");

  res.loadLocale("text", "fi_FI");
  EXPECT_EQ(res.locale(), "en_EN") << "loading a language does not select it";
  res.setLocale("fi_FI");
  EXPECT_EQ(res.getString("text", "hello"), "BA");
  // Within a loaded language a missing text falls back to its id.
  EXPECT_EQ(res.getString("text", "nosuch"), "nosuch");
  // Loading a language for an unknown set does nothing and does not throw.
  res.loadLocale("nosuch", "fi_FI");

  // A failed load keeps what was loaded; a good one lets the other languages go.
  EXPECT_NE(support::thrown<lang::Exception>([&] { res.loadLocale("text", "de_DE"); }), "");
  EXPECT_EQ(res.getString("text", "hello"), "BA");
  // The current language is still fi_FI, so loading en_EN alone takes away the texts in use and
  // the next lookup throws.
  res.loadLocale("text", "en_EN");
  EXPECT_NE(support::thrown<lang::Exception>([&] { res.getString("text", "hello"); }), "");
  // ALL loads the languages of the set together, so switching between them needs no further load.
  res.loadLocale("text", "ALL");
  EXPECT_EQ(res.getString("text", "hello"), "BA");
  res.setLocale("en_EN");
  EXPECT_EQ(res.getString("text", "hello"), "AB");

  // A reload whose file lacks a text group replaces the set; the language
  // without texts loads no group.
  game::TextGroupSet* broken = res.createTextGroupSet("broken/text.dat", true);
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(res.textGroupSets().get("text").get(), broken);
  // This load succeeds without giving fi_FI a group, so the failure shows up later, at the lookup.
  res.loadLocale("text", "fi_FI");
  res.setLocale("fi_FI");
  EXPECT_EQ(support::thrown<lang::Exception>([&] { res.getString("text", "hello"); }),
            "Trying to get TextGroup for language which is not loaded. Language: \"fi_FI\"");
  res.loadLocale("text", "en_EN");
  res.setLocale("en_EN");
  EXPECT_EQ(res.getString("text", "hello"), "Broken");
  set = res.createTextGroupSet("text.dat", true);
  // A replaced set starts with no language loaded, even though en_EN was loaded in the one before
  // it.
  res.loadLocale("text", "en_EN");
  EXPECT_EQ(res.getString("text", "hello"), "AB");
  EXPECT_EQ(res.createTextGroupSet("text.dat", false), set);
  EXPECT_NE(res.createTextGroupSet("text.dat", true), set);

  log.clear();
  res.releaseTextGroupSet("text.dat");
  EXPECT_EQ(log.count("Releasing textgroupset text.dat\n"), 1);
  EXPECT_EQ(res.getString("text", "hello"), "hello");
}

// The set is stored before its language list is read: one whose file fails
// takes the place of the set before it, without languages.
TEST_F(ResourcesTest, TextGroupSetStaysWhenItsLanguagesFailToRead) {
  res.createTextGroupSet("text.dat", false);
  res.loadLocale("text", "en_EN");
  ASSERT_EQ(res.getString("text", "hello"), "AB");
  const std::string failure =
      support::thrown<io::IOException>([&] { res.createTextGroupSet("nosuch/text.dat", true); });
  // rfind() with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(failure.rfind("Failed to open ", 0), 0u) << failure;
  game::TextGroupSet* stored = res.textGroupSets().get("text").get();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->languages().size(), 0);
  // The message differs from the one for a language that is listed but not loaded, because this
  // set has no languages at all. A failed sprite sheet reload, by contrast, keeps the old sheet.
  EXPECT_EQ(support::thrown<lang::Exception>([&] { res.getString("text", "hello"); }),
            "Trying to get TextGroup for language not present in data file. Language: \"en_EN\"");
  // Without reload the stored (empty) set is what a later call gets.
  EXPECT_EQ(res.createTextGroupSet("text.dat", false), stored);
}

TEST_F(ResourcesTest, FontCallsNeedAFont) {
  // The calls are kept as functions so that one loop can compare the whole messages, and so that
  // the first can be repeated after the failed selection below.
  const std::pair<std::function<void()>, const char*> calls[] = {
      {[&] { res.drawString("", "x", 0, 0, 0, 0); },
       "No font is set while trying to draw string"},
      {[&] { res.getStringWidth("x", 0, 1); },
       "No font is set while trying to get string width"},
      {[&] { res.getFontMaxAscending(); },
       "No font is set while trying to get font max ascending"},
      {[&] { res.getFontMaxDescending(); },
       "No font is set while trying to get font max descending"},
      {[&] { res.getFontLeading(); },
       "No font is set while trying to get font leading"},
      {[&] { res.getFontTracking(); },
       "No font is set while trying to get font tracking"},
      {[&] { res.getFontHeight(); },
       "No font is set while trying to get font height!"},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(support::thrown<lang::Exception>(call.first), call.second);
  }
  res.createBitmapFont("font.dat", false);
  // The font is stored as font. useFont() does not cut the folder and extension off as
  // createBitmapFont() and releaseFont() do, so nothing is selected.
  res.useFont("font.dat");
  EXPECT_EQ(res.currentFont(), nullptr) << "selection takes the stored name exactly";
  EXPECT_NE(support::thrown<lang::Exception>(calls[0].first), "");
}

TEST_F(ResourcesTest, SelectedFontSurvivesReleaseAndFollowsReload) {
  game::IFont* font = res.createBitmapFont("font.dat", false);
  EXPECT_EQ(res.createBitmapFont("font.dat", false), font);
  res.useFont("font");
  EXPECT_EQ(res.currentFont(), font);
  EXPECT_EQ(res.currentFontName(), "font");
  EXPECT_EQ(res.getFontHeight(), 16);
  EXPECT_EQ(res.getFontLeading(), 3);
  // A count past the end is limited to the text. The width is 10 + 8 = 18 and leaves out the
  // tracking.
  EXPECT_EQ(res.getStringWidth("AB", 0, INT_MAX), 18);

  res.createTextGroupSet("text.dat", false);
  res.loadLocale("text", "en_EN");
  res.drawString("text", "hello", 100, 100, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "glyphs.png@100,100 glyphs.png@112,102");
  // The baseline of B is 10 and that of A is 12, so they are drawn at y = 90 and y = 88. A follows
  // at 100 + 8 + 2 = 110.
  res.drawString("", "BA", 100, 100, game::BASELINE, game::LEFT) ;
  EXPECT_EQ(drawn(), "glyphs.png@100,90 glyphs.png@110,88") << "no set: the id is the text";

  // A reload under the selected name selects the new font.
  game::IFont* other = res.createBitmapFont("other/font.dat", true);
  EXPECT_NE(other, font);
  EXPECT_EQ(res.currentFont(), other);
  // The tracking of 9 marks the font from the other folder and is used again below to show that it
  // is still selected.
  EXPECT_EQ(res.getFontTracking(), 9);

  // Released, the selected font stays usable until another is chosen.
  log.clear();
  res.releaseFont("font.dat");
  EXPECT_EQ(log.count("Releasing font font.dat\n"), 1);
  // The map is empty, yet the calls below still work, so the selection must keep the font alive by
  // itself.
  EXPECT_EQ(res.fonts().size(), 0);
  EXPECT_EQ(res.getFontTracking(), 9);
  res.drawString("", "AA", 0, 0, game::TOP, game::LEFT);
  EXPECT_EQ(drawn(), "glyphs.png@0,0 glyphs.png@13,0");
  // An unknown name leaves the selection alone instead of clearing it.
  res.useFont("font");
  EXPECT_EQ(res.currentFont(), other) << "nothing stored under the name any more";
}

TEST_F(ResourcesTest, AudioNeedsAnOutput) {
  const std::pair<std::function<void()>, const char*> calls[] = {
      {[&] { res.createAudio("a.wav", "a"); },
       "Trying to create audio but no audio output has been created"},
      {[&] { res.playAudio("a", 1, false, 0); },
       "Trying to play audio clip but no audio output has been created"},
      {[&] { res.stopAudio("a"); },
       "Trying to stop audio clip but no audio output has been created"},
      {[&] { res.stopAllAudio(); },
       "Trying to stop all audio clips but no audio output has been created"},
      {[&] { res.startAudioOutput(); },
       "Trying to start audio output but no audio output has been created"},
      {[&] { res.setTrackVolume(0.5f, 1); },
       "Trying to set track volume but no audio output has been created"},
      {[&] { res.getTrackVolume(1); },
       "Trying to get track volume but no audio output has been created"},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(support::thrown<lang::Exception>(call.first), call.second);
  }
  EXPECT_EQ(support::thrown<lang::Exception>([&] { res.startAudioInput(); }),
            "Trying to start audio input but no audio input has been created");
  // Looking up a clip needs no output and returns null.
  EXPECT_EQ(res.getAudioClip("a"), nullptr);
}

// Far clip edges reach the scissor box of an OpenGL 1 context in every
// orientation without overflowing on the way.
class ClipRectOnGL1 : public grtest::RecordedContextTest {
protected:
  // The screen is wider than it is high, so a turned orientation really swaps different sides.
  ClipRectOnGL1() : RecordedContextTest(800, 600) {}
};

TEST_F(ClipRectOnGL1, FarEdgesMapToAScissorBoxOverTheScreen) {
  for (int orientation = 0; orientation < 4; ++orientation) {
    SCOPED_TRACE(orientation);
    gr::restoreStateCache();
    open(orientation);
    // Local to the pass, so it is destroyed before the next open() sets up another context.
    game::Resources res(context.get());
    // The edges are limited to -1e9 and 1e9, since -1e30 + 2e30 is still far above the limit. The
    // difference of 2e9 fits a 32-bit int, whose largest value is 2147483647.
    res.setClipRect(-1e30f, -1e30f, 2e30f, 2e30f);
    // Drops the calls made so far, so the scissor call found below was made by the clear.
    gl.clear();
    context->clear(0, true, false, false);
    std::vector<std::string> calls = gl.calls();
    // Whatever the turn, the box is 2e9 wide and high.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
      // "Scissor(" is 8 characters long. The corner of the box depends on the orientation and is
      // left open; the size is compared.
      return c.compare(0, 8, "Scissor(") == 0 &&
             c.find(", 2000000000, 2000000000)") != std::string::npos;
    })) << testing::PrintToString(calls);
  }
}

} // namespace
