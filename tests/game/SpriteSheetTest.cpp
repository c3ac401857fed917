/*
 * Checks sprite sheets, anchor keywords and composite sprites against a recording context, so that
 * positions, sizes and texture coordinates can be compared as numbers without a display. Sheets
 * come from fixture files or, for the composites, from sprites added by hand to an image that
 * records into the context's draw list. Composite parts hold only names until link resolves them
 * through a provider, and bounds and drawing then depend on the sprites found. Tests that draw
 * repeatedly clear the shared draw list between cases.
 */
#include "support/RecordingContext.h"
#include "VolmFixtures.h"

#include "game/CompoSprite.h"
#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <string>

using gametest::DrawCall;
using gametest::RecordingContext;

namespace {

// The fixture folder is built once for the suite and shared, while the context is new for every
// test, so recorded images and draws start empty.
class SpriteSheetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("resources.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  // A fatal failure here keeps the test body from running without its files.
  void SetUp() override { ASSERT_TRUE(fixtures_->made()); }

  static lang::String path(const std::string& name) { return fixtures_->path(name).c_str(); }

  static gametest::VolmFixtures* fixtures_;
  RecordingContext context;
};

gametest::VolmFixtures* SpriteSheetTest::fixtures_ = nullptr;

TEST_F(SpriteSheetTest, TextureCoordinatesAddressThePaddedTexture) {
  game::SpriteSheet sheet(&context, path("sheet.dat"));
  ASSERT_EQ(context.imagesMade.size(), 1u);
  EXPECT_EQ(context.imagesMade[0], fixtures_->path("sheet.png"));
  // The 100 x 50 image lives in a 128 x 64 texture.
  struct Case {
    const char* sprite;
    // Pixel edges divided by the texture size, not the image size: "button" spans x 64 to 96, so
    // 64 / 128 = 0.5 and 96 / 128 = 0.75, and its bottom edge is 16 / 64 = 0.25.
    float left, top, right, bottom;
  } cases[] = {
      {"button", 0.5f, 0.f, 0.75f, 0.25f},
      {"odd", 3 / 128.f, 5 / 64.f, 18 / 128.f, 20 / 64.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    game::Sprite* sprite = sheet.getSprite(c.sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sheet(), &sheet);
    // Corner order is top left, top right, bottom left, bottom right, as x, y pairs.
    const float expected[8] = {c.left, c.top, c.right, c.top, c.left, c.bottom, c.right, c.bottom};
    for (int i = 0; i < 8; ++i)
      EXPECT_FLOAT_EQ(sprite->texCoords()[i], expected[i]) << i;
  }
  EXPECT_EQ(sheet.getSprite("missing"), nullptr);
}

TEST_F(SpriteSheetTest, AnchorsPlaceByTheStoredSizeAndPivot) {
  game::SpriteSheet sheet(&context, path("sheet.dat"));
  // "odd" is 15 x 15 with its pivot at (4, 11); drawn at (100, 100).
  struct Case {
    int vertical, horizontal;
    // The centre anchors halve in whole numbers: 15 / 2 is 7, giving 93 and not 92.5. BASELINE and
    // VPIVOT both move up by the pivot's 11 to 89, and HPIVOT moves left by 4 to 96.
    float x, y;
  } cases[] = {
      {game::TOP, game::LEFT, 100, 100},     {game::VCENTER, game::LEFT, 100, 93},
      {game::BOTTOM, game::LEFT, 100, 85},   {game::BASELINE, game::LEFT, 100, 89},
      {game::VPIVOT, game::LEFT, 100, 89},   {game::TOP, game::HCENTER, 93, 100},
      {game::TOP, game::RIGHT, 85, 100},     {game::TOP, game::HPIVOT, 96, 100},
      {7, 9, 100, 100}, // codes outside the lists move nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << "/" << c.horizontal);
    // Without this, draws[0] would still be the first case's call.
    context.draws.clear();
    ASSERT_TRUE(sheet.drawSprite("odd", &context, 100, 100, c.vertical, c.horizontal));
    ASSERT_EQ(context.draws.size(), 1u);
    const DrawCall& d = context.draws[0];
    EXPECT_FALSE(d.region);
    EXPECT_EQ(d.x, c.x);
    EXPECT_EQ(d.y, c.y);
    EXPECT_EQ(d.width, 15);
    EXPECT_EQ(d.height, 15);
  }
  // A sized draw is moved by half the stored size, not half the drawn one.
  context.draws.clear();
  // Stored 15 x 15 gives 100 - 7 = 93 on both axes. Halving the drawn 30 x 45 would give 85 and 78
  // instead.
  ASSERT_TRUE(sheet.drawSpriteSized("odd", &context, 100, 100, 30, 45, game::VCENTER, game::HCENTER));
  ASSERT_EQ(context.draws.size(), 1u);
  EXPECT_EQ(context.draws[0].x, 93);
  EXPECT_EQ(context.draws[0].y, 93);
  EXPECT_EQ(context.draws[0].width, 30);
  EXPECT_EQ(context.draws[0].height, 45);
  // An unknown name is reported by the return value and records no draw, so the count below is
  // still that of the sized draw.
  EXPECT_FALSE(sheet.drawSprite("missing", &context, 0, 0, 0, 0));
  EXPECT_EQ(context.draws.size(), 1u);
}

TEST_F(SpriteSheetTest, ImageWithoutTextureDrawsItsPixelRectangle) {
  // Has to be set before the sheet is constructed, because the constructor is what asks the
  // context for the image.
  context.textured = false;
  game::SpriteSheet sheet(&context, path("sheet.dat"));
  game::Sprite* sprite = sheet.getSprite("button");
  ASSERT_NE(sprite, nullptr);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(sprite->texCoords()[i], 0.f);
  ASSERT_TRUE(sheet.drawSpriteSized("button", &context, 50, 60, 64, 8, game::TOP, game::LEFT));
  ASSERT_EQ(context.draws.size(), 1u);
  const DrawCall& d = context.draws[0];
  // Without a texture the draw carries a source rectangle in image pixels, (64, 0, 32, 16), and
  // the requested 64 x 8 applies to the destination only.
  EXPECT_TRUE(d.region);
  EXPECT_EQ(d.x, 50);
  EXPECT_EQ(d.y, 60);
  EXPECT_EQ(d.width, 64);
  EXPECT_EQ(d.height, 8);
  EXPECT_EQ(d.source[0], 64);
  EXPECT_EQ(d.source[1], 0);
  EXPECT_EQ(d.source[2], 32);
  EXPECT_EQ(d.source[3], 16);
}

TEST_F(SpriteSheetTest, HeaderlessSheetResolvesItsImageBesideTheFile) {
  game::SpriteSheet sheet(&context, path("gfx/menu.dat"));
  ASSERT_EQ(context.imagesMade.size(), 1u);
  EXPECT_EQ(context.imagesMade[0], fixtures_->path("gfx/menu.png"));
  game::Sprite* play = sheet.getSprite("play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->x(), 0);
  EXPECT_EQ(play->width(), 20);
  EXPECT_EQ(play->height(), 10);
  // The pivot is the centre of the 20 x 10 sprite.
  EXPECT_EQ(play->pivotX(), 10);
  EXPECT_EQ(play->pivotY(), 5);
  EXPECT_EQ(sheet.sprites().size(), 1);
}

TEST_F(SpriteSheetTest, LoadErrorsPassThrough) {
  EXPECT_EQ(support::thrown<io::IOException>([&] { game::SpriteSheet(&context, path("broken/a.dat")); }),
            "Unexpected end of file in " + fixtures_->path("broken/a.dat") + ".");
  EXPECT_NE(support::thrown<io::IOException>([&] { game::SpriteSheet(&context, path("none.dat")); }), "");
  // Both failures come before the context is asked for an image, so a bad file leaves nothing
  // behind in it.
  EXPECT_TRUE(context.imagesMade.empty());
}

// Slot 0 holds the vertical code and slot 1 the horizontal one. The 9 put into both beforehand is
// no keyword's code, so a 9 afterwards shows an axis that was left alone. {"RIGHT", "BOTTOM"}
// fills both slots with 2, whereas "BOTTOM" after "TOP" overwrites slot 0 and leaves slot 1 at 9.
TEST(ParseAnchorTest, KeywordsSetOneAxisEach) {
  struct Case {
    const char* first;
    const char* second;
    int vertical, horizontal;
  } cases[] = {
      {"TOP", nullptr, 0, 9},       {"VCENTER", nullptr, 1, 9}, {"BOTTOM", nullptr, 2, 9},
      {"BASELINE", nullptr, 3, 9},  {"VPIVOT", nullptr, 4, 9},  {"LEFT", nullptr, 9, 0},
      {"HCENTER", nullptr, 9, 1},   {"RIGHT", nullptr, 9, 2},   {"HPIVOT", nullptr, 9, 3},
      {"", nullptr, 9, 9},          {"RIGHT", "BOTTOM", 2, 2},  {"TOP", "BOTTOM", 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    int anchors[2] = {9, 9};
    game::parseAnchor(c.first, anchors);
    // Most cases pass null here, which has to change nothing, just like the empty string.
    game::parseAnchor(c.second, anchors);
    EXPECT_EQ(anchors[0], c.vertical);
    EXPECT_EQ(anchors[1], c.horizontal);
  }
  // Matching is exact: case, a trailing space or extra letters make a keyword invalid, and the
  // vertical slot keeps its value.
  for (const char* bad : {"top", "TOP ", "CENTER", "TOPX"}) {
    int anchors[2] = {9, 9};
    EXPECT_EQ(support::thrown<lang::Exception>([&] { game::parseAnchor(bad, anchors); }),
              std::string("Invalid anchor: ") + bad);
    EXPECT_EQ(anchors[0], 9);
  }
}

// Sprites by name from one sheet.
class SheetProvider : public game::SpriteProvider {
public:
  explicit SheetProvider(game::SpriteSheet& sheet) : sheet_(sheet) {}
  game::Sprite* getSprite(const lang::String& name) override { return sheet_.getSprite(name); }

private:
  // Held by reference, so the sheet must outlive the provider.
  game::SpriteSheet& sheet_;
};

// Two sprites with known pivots on a 64 x 64 recording image, reachable by name through the
// provider. Any other name, such as "chimney", stays unresolved.
class CompoSpriteTest : public ::testing::Test {
protected:
  CompoSpriteTest() : image(new gametest::RecordingImage(&context.draws, "parts", 64, 64, true)),
                      sheet(image), provider(sheet) {
    // 10 x 20 with its pivot at the bottom centre; 16 x 4 pivoted at (8, 4).
    sheet.addSprite("wall", 0, 0, 10, 20, 5, 20);
    sheet.addSprite("roof", 16, 0, 16, 4, 8, 4);
  }

  // The order of these members matters: image is given the address of context.draws, sheet is
  // built on image and provider refers to sheet. Members are constructed in this order and
  // destroyed in reverse.
  RecordingContext context;
  lang::Ptr<gr::Image> image;
  game::SpriteSheet sheet;
  SheetProvider provider;
};

TEST_F(CompoSpriteTest, BoundsCoverTheResolvedParts) {
  game::CompoSprite one;
  one.addPart("wall", 0, 0);
  EXPECT_EQ(one.parts()[0].sprite, nullptr) << "parts start unresolved";
  one.link(provider);
  // A part's position is where its pivot goes. With the pivot at (5, 20), the 10 x 20 wall at (0,
  // 0) spans -5 to 5 across and -20 to 0 down.
  EXPECT_EQ(one.left(), -5);
  EXPECT_EQ(one.top(), -20);
  EXPECT_EQ(one.right(), 5);
  EXPECT_EQ(one.bottom(), 0);

  // A part at -2.5 counts as -2 (toward zero); the roof sticks out 3 each side.
  game::CompoSprite house;
  house.addPart("wall", -2.5f, 0);
  house.addPart("roof", 0, -20);
  house.addPart("chimney", 100, 100); // unresolved: not in the bounds
  house.link(provider);
  // The wall counts from -2 and spans -7 to 3. The roof, pivoted at (8, 4) and placed at (0, -20),
  // spans -8 to 8 and -24 to -20, so it sets the left, top and right edges and the wall sets the
  // bottom.
  EXPECT_EQ(house.left(), -8);
  EXPECT_EQ(house.top(), -24);
  EXPECT_EQ(house.right(), 8);
  EXPECT_EQ(house.bottom(), 0);

  game::CompoSprite none;
  none.addPart("chimney", 3, 3);
  none.link(provider);
  // The OR is 0 only if all four bounds are 0, which is what a composite without resolved parts
  // reports.
  EXPECT_EQ(none.left() | none.top() | none.right() | none.bottom(), 0);
  none.draw(&context, 10, 10, game::TOP, game::LEFT);
  EXPECT_TRUE(context.draws.empty());
}

TEST_F(CompoSpriteTest, AnchorsPlaceTheBoundingBox) {
  game::CompoSprite house;
  house.addPart("wall", -2.5f, 0);
  house.addPart("roof", 0, -20);
  house.link(provider); // bounds (-8, -24, 8, 0)
  // Where the wall's top-left corner lands for a draw at (100, 100).
  struct Case {
    int vertical, horizontal;
    // The bounds are 16 x 24. TOP/LEFT moves the origin to (108, 124) so that the box's corner
    // lands on (100, 100), and the wall then starts at 108 - 2.5 - 5 = 100.5 and 124 - 20 = 104.
    // The -2.5 is cut to -2 for the bounds only, and drawing keeps the fraction. The pivot anchors
    // put the origin itself at (100, 100), and BASELINE acts as VPIVOT.
    float x, y;
  } cases[] = {
      {game::TOP, game::LEFT, 100.5f, 104},     {game::VCENTER, game::HCENTER, 92.5f, 92},
      {game::BOTTOM, game::RIGHT, 84.5f, 80},   {game::VPIVOT, game::HPIVOT, 92.5f, 80},
      {game::BASELINE, game::HPIVOT, 92.5f, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << "/" << c.horizontal);
    context.draws.clear();
    house.draw(&context, 100, 100, c.vertical, c.horizontal);
    // One draw for each part, in the order they were added.
    ASSERT_EQ(context.draws.size(), 2u);
    EXPECT_EQ(context.draws[0].x, c.x);
    EXPECT_EQ(context.draws[0].y, c.y);
    EXPECT_EQ(context.draws[0].width, 10);
    EXPECT_EQ(context.draws[0].height, 20);
    // The roof's pivot sits 20 above the wall's pivot, 2.5 to the right of it.
    EXPECT_EQ(context.draws[1].x, c.x + 5 + 2.5f - 8);
    // For TOP/LEFT the roof lands at (100, 100), the corner of the box: 100.5 + 5 + 2.5 - 8 across
    // and 104 + 20 - 20 - 4 down.
    EXPECT_EQ(context.draws[1].y, c.y + 20 - 20 - 4);
  }
}

} // namespace
