/*
 * Runs Lua chunks against the global table res and checks what comes out: recorded draw calls, Lua
 * globals, log lines and error messages. The fixture builds a LuaState, a RecordingContext and a
 * LuaResources for each test, while the data files are shared by the suite. A test passes script
 * to run(), which returns an empty string or the message of the exception, then reads globals
 * through number(), string() and boolean() and draws through drawn(). Draws, globals and loaded
 * resources build up within a test, so rows of several tables depend on the rows before them.
 */
#include "support/RecordingContext.h"
#include "VolmFixtures.h"

#include "audio/AudioMixer.h"
#include "audio/common/AudioOutput.h"
#include "audio/win32/AudioOutputImpl.h"
#include "game/LuaResources.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "platform/UrlLauncher.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gametest::RecordingContext;

namespace {

// A RIFF/WAVE file of 16-bit stereo frames at 22050 Hz.
std::string wave(const std::vector<int16_t>& samples) {
  // Emits the low bytes of v with the least significant first, as RIFF wants: le(22050, 4) gives
  // the hex bytes 22 56 00 00.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  std::string data;
  for (int16_t s : samples)
    data += le(static_cast<uint16_t>(s), 2);
  // In file order: format 1 (PCM), 2 channels, sample rate, bytes per second, bytes per frame,
  // bits per sample. A stereo frame of 16-bit samples takes 4 bytes, hence the rate of 22050 * 4.
  std::string fmt = le(1, 2) + le(2, 2) + le(22050, 4) + le(22050 * 4, 4) + le(4, 2) + le(16, 2);
  // A chunk size leaves out its own 8-byte header. For 128 samples data is 256 bytes and body is 8
  // + 4 + 16 + 4 + 4 + 256 = 292, which is also the RIFF size.
  std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(uint32_t(data.size()), 4) + data;
  return "RIFF" + le(uint32_t(body.size()), 4) + body;
}

class LuaResourcesTest : public ::testing::Test {
protected:
  // The folder is made once for the suite, so a file that one test adds, such as tone.wav, stays
  // for the tests after it.
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("resources.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs without its data files.
    ASSERT_TRUE(fixtures_->made());
    res.reset(new game::LuaResources(&state, &context));
    // Relative names in the scripts resolve against this folder. The path is pasted into a Lua
    // string literal, so it must not contain a quote or a backslash.
    ASSERT_EQ(run("res.setPath('" + fixtures_->folder() + "')"), "");
  }
  // Destroys the registry while state and context still exist. A test that has already reset res
  // is fine, since resetting an empty pointer does nothing.
  void TearDown() override { res.reset(); }

  // Runs a chunk in the global environment; "" or the message of what it
  // threw (without the script line that raised it, its where()).
  std::string run(const std::string& code) {
    support::LogCapture quiet;
    io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
    lua::LuaTable globals = state.globals();
    try {
      // compile() also runs the chunk. Variables it assigns without local stay in the globals,
      // where later chunks and the readers below find them.
      globals.compile(in);
    } catch (const lang::Throwable& e) {
      // Exceptions of other types pass through to the test. One with an empty message would look
      // like success.
      return e.getMessage().format().c_str();
    }
    return "";
  }
  // The global name as a number, string or boolean.
  float number(const char* name) { return state.globals().getNumber(name); }
  // Goes through a C string, so text after an embedded NUL would be lost.
  std::string string(const char* name) { return state.globals().getString(name).c_str(); }
  bool boolean(const char* name) { return state.globals().getBoolean(name); }

  // The draws since the last call, as "x,y wxh" each.
  std::string drawn() {
    std::string s;
    // The int casts cut fractions toward zero, so an x of 96.75 is printed as 96.
    for (const gametest::DrawCall& d : context.draws)
      s += (s.empty() ? "" : " ") + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)) + " " +
           std::to_string(int(d.width)) + "x" + std::to_string(int(d.height));
    context.draws.clear();
    return s;
  }

  static bool startsWith(const std::string& s, const std::string& prefix) {
    // compare() stops at the end of s, so a text shorter than the prefix gives false. Messages are
    // matched by prefix because a script position may follow the fixed part.
    return s.compare(0, prefix.size(), prefix) == 0;
  }

  static gametest::VolmFixtures* fixtures_;
  // res is built with pointers to context and state, so both are declared before it and are
  // destroyed after it.
  RecordingContext context;
  lua::LuaState state;
  std::unique_ptr<game::LuaResources> res;
};

gametest::VolmFixtures* LuaResourcesTest::fixtures_ = nullptr;

TEST_F(LuaResourcesTest, RegistersEveryFunction) {
  // pairs() has no fixed order, so the names are sorted before they are joined. A function added
  // to or taken from res changes both this list and the count below.
  ASSERT_EQ(run("names = {} for k, v in pairs(res) do "
                "if type(v) == 'function' then names[#names + 1] = k end end "
                "table.sort(names) list = table.concat(names, ' ')"),
            "");
  EXPECT_EQ(string("list"),
            "createAudio createAudioInput createAudioOutput createBitmapFont createCompoSpriteSet "
            "createSpriteSheet createSystemFont createTextGroupSet drawCompoSprite drawSprite "
            "drawString getCompoSpriteBounds getFontHeight getFontLeading getFontMaxAscending "
            "getFontMaxDescending getFontTracking getLocale getSpriteBounds getSpritePivot "
            "getString getStringWidth getTrackVolume isAudioPlaying loadLocale openURL playAudio "
            "releaseCompoSpriteSet releaseFont releaseSpriteSheet releaseTextGroupSet "
            "setClipRect setMasterVolume setPath setTrackVolume startAudioInput "
            "startAudioOutput stopAllAudio stopAudio stopAudioInput stopAudioOutput useFont "
            "useLocale");
  EXPECT_EQ(run("n = 0 for k, v in pairs(res) do if type(v) == 'function' then n = n + 1 end end"), "");
  EXPECT_EQ(number("n"), 43);
}

// With no anchors the pivot lands on the given point: 100 - 4 = 96 and 100 - 11 = 89. One anchor
// changes its own axis alone, so 'TOP' gives y = 100 and keeps x = 96, and 'BOTTOM' gives 100 - 15
// = 85. Empty anchor strings keep the pivot.
TEST_F(LuaResourcesTest, DrawSpriteArguments) {
  ASSERT_EQ(run("res.createSpriteSheet('sheet.dat')"), "");
  // "odd" is 15 x 15 with its pivot at (4, 11).
  struct Case {
    // A width without a height is ignored. Centring uses the sprite's own 15 x 15 even when it is
    // drawn at 30 x 40: 100 - 7 = 93 on both axes, where the drawn size would give 85 and 80.
    const char* args;
    const char* drawn;
  } cases[] = {
      {"'sheet', 'odd', 100, 100", "96,89 15x15"},
      {"'sheet', 'odd', 100, 100, 'TOP'", "96,100 15x15"},
      {"'sheet', 'odd', 100, 100, 'LEFT', 'BOTTOM'", "100,85 15x15"},
      {"'sheet', 'odd', 100, 100, 'TOP', 'LEFT', 30", "100,100 15x15"},
      {"'sheet', 'odd', 100, 100, 'TOP', 'LEFT', 30, 40", "100,100 30x40"},
      {"'sheet', 'odd', 100, 100, 'VCENTER', 'HCENTER', 30, 40, 'more'", "93,93 30x40"},
      {"'sheet', 'odd', 100, 100, '', ''", "96,89 15x15"},
      {"'', 'odd', 100.75, 100", "96,89 15x15"},
      {"'sheet', 'nosuch', 100, 100", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(std::string("res.drawSprite(") + c.args + ")"), "");
    // drawn() empties the record, so a row sees its own draws alone. An unknown sprite gives no
    // draw and no error.
    EXPECT_EQ(drawn(), c.drawn);
  }
  struct Error {
    // Positions count from 1. An argument left out is reported as INVALID and an explicit nil as
    // NIL. The string '100' is refused as a number, although Lua itself would convert it in
    // arithmetic. Anchor names are case-sensitive.
    const char* args;
    const char* message;
  } errors[] = {
      {"'sheet', 'odd', 100", "Excepted type NUMBER at stack position 4 but found INVALID"},
      {"'sheet', 'odd', '100', 100", "Excepted type NUMBER at stack position 3 but found STRING"},
      {"'sheet', 5, 100, 100", "Excepted type STRING at stack position 2 but found NUMBER"},
      {"'sheet', 'odd', 100, 100, nil, 'TOP'", "Excepted type STRING at stack position 5 but found NIL"},
      {"'sheet', 'odd', 100, 100, 'TOP', 'LEFT', 30, '40'",
       "Excepted type NUMBER at stack position 8 but found STRING"},
      {"'sheet', 'odd', 100, 100, 'top'", "Invalid anchor: top"},
  };
  for (const Error& e : errors) {
    SCOPED_TRACE(e.args);
    std::string message = run(std::string("res.drawSprite(") + e.args + ")");
    EXPECT_TRUE(startsWith(message, e.message)) << message;
    // The sheet and sprite are valid in several rows, so this shows that a bad later argument
    // stops the call before it draws.
    EXPECT_EQ(drawn(), "");
  }
}

// drawSprite keeps its lookups by the name strings' addresses: every sheet
// change, and every other string at a reused address, must be seen.
TEST_F(LuaResourcesTest, DrawSpriteFollowsSheetChangesAndNames) {
  ASSERT_EQ(run("res.createSpriteSheet('a.dat')"), "");
  struct Step {
    // The steps share one set of sheets. Loading b.dat takes over the name button, so 8 x 8
    // becomes 6 x 6, and releasing b.dat leaves the name empty although a.dat is still loaded. A
    // name ends at an embedded NUL, so 'wall\0x' draws wall. The reload then swaps the 10 x 20
    // wall for one of 12 x 14.
    const char* code;
    const char* drawn;
  } steps[] = {
      {"res.drawSprite('', 'button', 50, 50)", "46,46 8x8"},
      {"res.createSpriteSheet('b.dat') res.drawSprite('', 'button', 50, 50)", "50,50 6x6"},
      {"res.releaseSpriteSheet('b.dat') res.drawSprite('', 'button', 50, 50)", ""},
      {"res.drawSprite('a', 'wall', 50, 50) res.drawSprite('a', 'wall\\0x', 50, 50)",
       "45,30 10x20 45,30 10x20"},
      {"res.createSpriteSheet('reloaded/a.dat', true) res.drawSprite('a', 'wall', 50, 50)",
       "50,50 12x14"},
      {"res.drawSprite(string.rep('a', 30), 'wall', 0, 0) "
       "res.drawSprite('a', 'wall' .. string.rep('x', 60), 0, 0)",
       ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    EXPECT_EQ(run(step.code), "");
    EXPECT_EQ(drawn(), step.drawn);
  }
  // Names made and collected in turn: "wall" draws, "wallx" does not.
  ASSERT_EQ(run("for i = 1, 200 do res.drawSprite('a', string.sub('wallx', 1, 4 + i % 2), 0, 0) "
                "if i % 10 == 0 then collectgarbage() end end"),
            "");
  // Even i gives wall and odd i gives wallx, so 100 of the 200 calls draw. A lookup left over from
  // a collected string at the same address would change the count.
  EXPECT_EQ(context.draws.size(), 100u);
  // The reloaded wall is 12 x 14, and 12 * 100 + 14 = 1214 checks both sides in one number.
  for (const gametest::DrawCall& d : context.draws)
    EXPECT_EQ(int(d.width) * 100 + int(d.height), 1214);
  context.draws.clear();
}

// Every way a script draws a sprite that is not there notes it once per
// name, however often it is drawn; queries and found sprites note nothing.
TEST_F(LuaResourcesTest, MissingSpritesAreNotedOncePerName) {
  ASSERT_EQ(run("res.createSpriteSheet('a.dat')"), "");
  // Starts after the sheet is loaded, so the counts below cover the script alone.
  support::LogCapture log;
  const std::string code =
      "for i = 1, 3 do\n"
      "  res.drawSprite('', 'nosuch', 0, 0)\n"
      "  res.drawSprite('a', 'nosuch', 0, 0, 'TOP', 'LEFT', 4, 4)\n"
      "  res.drawSprite('nosheet', 'wall', 0, 0)\n"
      "  res.drawSprite('a', 'wall', 0, 0)\n"
      "  res.getSpriteBounds('', 'quiet')\n"
      "end\n";
  // run() puts a LogCapture of its own around the chunk, so this test compiles directly and counts
  // in the capture above.
  io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
  lua::LuaTable globals = state.globals();
  globals.compile(in);
  EXPECT_EQ(log.count("Sprite not found: nosuch\n"), 1);
  // Notes are told apart by sheet and sprite name together, so nosuch without a sheet and nosuch
  // in a are noted separately.
  EXPECT_EQ(log.count("Sprite not found: nosuch in a\n"), 1);
  EXPECT_EQ(log.count("Sprite not found: wall in nosheet\n"), 1);
  // Nine failed draws leave three lines, and the total also proves that the bounds query for quiet
  // left none.
  EXPECT_EQ(log.countContaining("Sprite not found"), 3);
  EXPECT_EQ(context.draws.size(), 3u);
  context.draws.clear();
}

TEST_F(LuaResourcesTest, DrawStringAndTextQueries) {
  ASSERT_EQ(run("res.createBitmapFont('font.dat') res.useFont('font') "
                "res.createTextGroupSet('text.dat') res.loadLocale('text', 'en_EN')"),
            "");
  // "hello" reads "AB": A (10 x 16, baseline 12), B (8 x 11, baseline 10), tracking 2.
  struct Case {
    // B starts at 100 + 10 + 2 = 112 and sits 12 - 10 = 2 lower, so the baselines meet. BASELINE
    // lifts the text by 12 to 88. RIGHT moves it left by 18, the glyph widths 10 + 8 without the
    // tracking. An empty set name draws the id itself as text.
    const char* args;
    const char* drawn;
  } cases[] = {
      {"'text', 'hello', 100, 100", "100,100 10x16 112,102 8x11"},
      {"'text', 'hello', 100, 100, 'BASELINE'", "100,88 10x16 112,90 8x11"},
      {"'text', 'hello', 100, 100, 'RIGHT', 'BASELINE'", "82,88 10x16 94,90 8x11"},
      {"'', 'BA', 0, 0", "0,2 8x11 10,0 10x16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(std::string("res.drawString(") + c.args + ")"), "");
    EXPECT_EQ(drawn(), c.drawn);
  }
  // The language is switched last because fi_FI has not been loaded, and getString() on a known
  // set throws for such a language.
  ASSERT_EQ(run("w1 = res.getStringWidth('AB') w2 = res.getStringWidth('hello') "
                "h = res.getFontHeight() a = res.getFontMaxAscending() d = res.getFontMaxDescending() "
                "l = res.getFontLeading() t = res.getFontTracking() "
                "s = res.getString('text', 'wide') u = res.getString('nosuch', 'wide') "
                "before = res.getLocale() res.useLocale('fi_FI') after = res.getLocale()"),
            "");
  EXPECT_EQ(number("w1"), 18);
  EXPECT_EQ(number("w2"), 0) << "the text given is measured, not looked up";
  EXPECT_EQ(number("h"), 16);
  EXPECT_EQ(number("a"), 12);
  EXPECT_EQ(number("d"), 4);
  EXPECT_EQ(number("l"), 3);
  EXPECT_EQ(number("t"), 2);
  EXPECT_EQ(string("s"), "AAAA");
  // An unknown set is no error: the id comes back as the text.
  EXPECT_EQ(string("u"), "wide");
  EXPECT_EQ(string("before"), "en_EN");
  EXPECT_EQ(string("after"), "fi_FI");
  EXPECT_TRUE(startsWith(run("res.getString('text', 'wide')"),
                         "Trying to get TextGroup for language which is not loaded. Language: \"fi_FI\""));
}

TEST_F(LuaResourcesTest, SpriteAndCompositeQueries) {
  // The composite set is loaded before the sheets because its parts are resolved when a sheet is
  // loaded. In the other order house would stay empty.
  ASSERT_EQ(run("res.createCompoSpriteSet('compo.dat') res.createSpriteSheet('a.dat') "
                "res.createSpriteSheet('b.dat') "
                "w, h = res.getSpriteBounds('a', 'wall') px, py = res.getSpritePivot('', 'roof') "
                "l, t, r, b = res.getCompoSpriteBounds('compo', 'house') "
                "zl, zt, zr, zb = res.getCompoSpriteBounds('', 'nosuch') "
                "nw, nh = res.getSpriteBounds('nosuch', 'wall')"),
            "");
  EXPECT_EQ(number("w"), 10);
  EXPECT_EQ(number("h"), 20);
  EXPECT_EQ(number("px"), 8);
  EXPECT_EQ(number("py"), 4);
  // The wall covers (-5, -20) to (5, 0) and the roof (-8, -24) to (8, -20), and the bounds enclose
  // both.
  EXPECT_EQ(number("l"), -8);
  EXPECT_EQ(number("t"), -24);
  EXPECT_EQ(number("r"), 8);
  EXPECT_EQ(number("b"), 0);
  // Unknown names give zeros and raise no error.
  EXPECT_EQ(number("zl") + number("zt") + number("zr") + number("zb"), 0);
  EXPECT_EQ(number("nw") + number("nh"), 0);
  EXPECT_EQ(run("res.drawCompoSprite('compo', 'house', 100, 100)"), "");
  EXPECT_EQ(drawn(), "95,80 10x20 92,76 16x4");
  EXPECT_EQ(run("res.drawCompoSprite('', 'house', 100, 100, 'TOP', 'LEFT')"), "");
  // TOP and LEFT put the corner of the bounds at (100, 100), which moves each part by (8, 24) from
  // its place above: the wall goes from (95, 80) to (103, 104).
  EXPECT_EQ(drawn(), "103,104 10x20 100,100 16x4");
  EXPECT_EQ(run("res.setClipRect(10.7, 20.2, 5.6, 5.6)"), "");
  // The right edge is the truncated sum, 10.7 + 5.6 = 16.3, so 16. Truncating the parts first
  // would give 15.
  EXPECT_EQ(context.getRenderState().clipRect[2], 16);
  EXPECT_EQ(context.getRenderState().clipRect[3], 25);
}

TEST_F(LuaResourcesTest, OnlyABooleanReloads) {
  struct Case {
    const char* call;
    // The count runs on from row to row and rises when a file is really read. The values 1 and
    // 'true' are true in a Lua condition, yet here they leave the stored resource in place.
    size_t images; // images made so far
  } cases[] = {
      {"res.createSpriteSheet('sheet.dat')", 1},
      {"res.createSpriteSheet('sheet.dat', 1)", 1},
      {"res.createSpriteSheet('sheet.dat', 'true')", 1},
      {"res.createSpriteSheet('sheet.dat', false)", 1},
      {"res.createSpriteSheet('sheet.dat', true)", 2},
      {"res.createBitmapFont('font.dat', 1)", 3},
      {"res.createBitmapFont('font.dat', 1)", 3},
      {"res.createBitmapFont('font.dat', true)", 4},
      {"res.createSystemFont('Sans', true) res.createSystemFont('Sans', 3)", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(run(c.call), "");
    EXPECT_EQ(context.imagesMade.size(), c.images);
  }
  EXPECT_EQ(res->resources().fonts().size(), 1) << "createSystemFont makes nothing";
  EXPECT_TRUE(startsWith(run("res.createSpriteSheet(1)"),
                         "Excepted type STRING at stack position 1 but found NUMBER"));
  EXPECT_TRUE(startsWith(run("res.createSystemFont()"),
                         "Excepted type STRING at stack position 1 but found INVALID"));
}

TEST_F(LuaResourcesTest, ErrorsReachPcallAndTheStateGoesOn) {
  // Three kinds of failure are caught in one chunk: a bad anchor, a missing font and a missing
  // file. The draw after them shows that the same chunk can carry on.
  ASSERT_EQ(run("res.createSpriteSheet('sheet.dat') "
                "ok1, m1 = pcall(res.drawSprite, 'sheet', 'odd', 1, 2, 'top') "
                "ok2, m2 = pcall(res.drawString, '', 'x', 0, 0) "
                "ok3, m3 = pcall(res.createSpriteSheet, 'nosuch.dat') "
                "res.drawSprite('sheet', 'odd', 1, 2, 'TOP', 'LEFT') after = true"),
            "");
  EXPECT_FALSE(boolean("ok1"));
  EXPECT_TRUE(startsWith(string("m1"), "Invalid anchor: top")) << string("m1");
  EXPECT_FALSE(boolean("ok2"));
  EXPECT_TRUE(startsWith(string("m2"), "No font is set while trying to draw string"));
  EXPECT_FALSE(boolean("ok3"));
  EXPECT_TRUE(boolean("after"));
  // One draw in all, so the failed calls recorded nothing.
  EXPECT_EQ(drawn(), "1,2 15x15");
  // Outside pcall the engine exception reaches the caller unchanged.
  EXPECT_TRUE(startsWith(run("res.drawString('', 'x', 0, 0)"), "No font is set while trying to draw string"));
}

TEST_F(LuaResourcesTest, AudioWithoutOutputOrInput) {
  // Stopping and setting the master volume are accepted with no output or input, and
  // isAudioPlaying() answers false whatever the type of its argument, even with none.
  EXPECT_EQ(run("res.stopAudioOutput() res.stopAudioInput() res.setMasterVolume(0.5) "
                "a = res.isAudioPlaying({}) b = res.isAudioPlaying(3) c = res.isAudioPlaying('x') "
                "d = res.isAudioPlaying('12') e = res.isAudioPlaying()"),
            "");
  for (const char* name : {"a", "b", "c", "d", "e"})
    EXPECT_FALSE(boolean(name)) << name;
  struct Case {
    // The last two rows show that argument types are checked before the output is looked for.
    const char* call;
    const char* message;
  } cases[] = {
      {"res.startAudioOutput()", "Trying to start audio output but no audio output has been created"},
      {"res.startAudioInput()", "Trying to start audio input but no audio input has been created"},
      {"res.playAudio('x')", "Trying to play audio clip but no audio output has been created"},
      {"res.stopAudio('x')", "Trying to stop audio clip but no audio output has been created"},
      {"res.stopAllAudio()", "Trying to stop all audio clips but no audio output has been created"},
      {"res.setTrackVolume(0.5, 1)", "Trying to set track volume but no audio output has been created"},
      {"res.getTrackVolume(1)", "Trying to get track volume but no audio output has been created"},
      {"res.createAudio('x.wav', 'x')", "Trying to create audio but no audio output has been created"},
      {"res.createAudio('x.wav')", "Excepted type STRING at stack position 2 but found INVALID"},
      {"res.createAudio('x.wav', 'x', 5)", "Excepted type STRING at stack position 3 but found NUMBER"},
  };
  // The run() in the streamed message is evaluated on failure alone, so a passing call is made
  // once.
  for (const Case& c : cases)
    EXPECT_TRUE(startsWith(run(c.call), c.message)) << c.call << ": " << run(c.call);
}

TEST_F(LuaResourcesTest, PlayAudioDefaultsOnADummyOutput) {
  // SDL reads this variable when it opens audio, so it has to be set before createAudioOutput. The
  // dummy driver needs no sound hardware.
  support::ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  // 64 frames of a constant, loud enough to tell unity gain from half.
  fixtures_->write("tone.wav", wave(std::vector<int16_t>(128, 8000)));
  ASSERT_EQ(run("res.createAudioOutput(2, 16, 22050) res.createAudio('tone.wav', 'tone', 'memory')"), "");
  audio::AudioOutput* output = res->resources().audioOutput();
  ASSERT_NE(output, nullptr);
  // The mixer runs without the device, so the test mixes by hand.
  audio::AudioMixer& mixer = output->impl()->mixer();
  mixer.start();
  ASSERT_EQ(run("id = res.playAudio('tone') unknown = res.playAudio('nosuch') "
                "playing = res.isAudioPlaying(id) byName = res.isAudioPlaying('tone')"),
            "");
  EXPECT_GE(number("id"), 0);
  // An unknown clip gives -1 instead of an exception, and handles of real voices start at 0.
  EXPECT_EQ(number("unknown"), -1);
  EXPECT_TRUE(boolean("playing"));
  EXPECT_TRUE(boolean("byName"));
  EXPECT_EQ(mixer.getTrackVoiceCount(0), 1) << "track 0";

  // 256 samples are 128 stereo frames or 512 bytes, twice the length of the clip. The first half
  // must hold the tone, and the second half shows whether it repeats.
  std::vector<int16_t> mixed(256);
  mixer.mix16(audio::AudioFormat(2, 16, 22050), mixed.data(), 512);
  int full = 0, silent = 0;
  for (int16_t s : mixed) {
    full += s == 8000;
    silent += s == 0;
  }
  EXPECT_EQ(full, 128) << "volume 1";
  EXPECT_EQ(silent, 128) << "no loop";

  // The explicit arguments change what the defaults left alone.
  ASSERT_EQ(run("id2 = res.playAudio('tone', 0.5, true, 3)"), "");
  EXPECT_EQ(mixer.getTrackVoiceCount(3), 1);
  // The first voice ran out in the previous mix, so the new one sounds alone. Looping has to fill
  // all 256 samples, and half volume keeps them below 8000.
  mixer.mix16(audio::AudioFormat(2, 16, 22050), mixed.data(), 512);
  for (int16_t s : mixed)
    ASSERT_TRUE(s > 0 && s < 8000) << s;

  // A clip created again under the name stops the old clip's voices.
  ASSERT_EQ(run("res.createAudio('tone.wav', 'tone') again = res.isAudioPlaying(id2)"), "");
  // The voice was looping, so without the stop it would still be playing.
  EXPECT_FALSE(boolean("again"));
  ASSERT_EQ(run("res.setTrackVolume(0.25, 3) tv = res.getTrackVolume(3) res.stopAllAudio()"), "");
  EXPECT_FLOAT_EQ(number("tv"), 0.25f);
  mixer.stop();
}

TEST_F(LuaResourcesTest, FunctionsKeptPastTheRegistryRaiseErrors) {
  // The calls below use well-formed arguments, so their errors can come from the destroyed
  // registry alone. They reach it as a plain function, as drawSprite and through the kept table.
  ASSERT_EQ(run("keep = res.getLocale keepRaw = res.drawSprite table = res"), "");
  res.reset();
  ASSERT_EQ(run("ok1, m1 = pcall(keep) ok2, m2 = pcall(keepRaw, 's', 'x', 1, 2) "
                "ok3, m3 = pcall(table.setPath, 'x') still = 1 + 1"),
            "");
  for (const char* ok : {"ok1", "ok2", "ok3"})
    EXPECT_FALSE(boolean(ok)) << ok;
  const std::string message = "Trying to use the res table after its resources have been destroyed";
  EXPECT_TRUE(startsWith(string("m1"), message)) << string("m1");
  EXPECT_TRUE(startsWith(string("m2"), message));
  EXPECT_TRUE(startsWith(string("m3"), message));
  EXPECT_EQ(number("still"), 2);
  // A new table takes over the global.
  res.reset(new game::LuaResources(&state, &context));
  EXPECT_EQ(run("loc = res.getLocale()"), "");
  EXPECT_EQ(string("loc"), "en_EN");
}

struct Launches {
  std::vector<std::string> argv;
  // argv ends with a null pointer. The strings are copied, so they stay valid after the call, and
  // context is the Launches object given when the hook was set.
  static bool record(void* context, const char* const* argv) {
    for (; *argv; ++argv)
      static_cast<Launches*>(context)->argv.push_back(*argv);
    return true;
  }
};

TEST_F(LuaResourcesTest, OpenUrlGoesThroughTheLauncher) {
  Launches launches;
  platform::UrlLauncherHook previous = platform::setUrlLauncherHook({&Launches::record, &launches});
  std::string result = run("a = res.openURL('https://example.org/a?b=c') "
                           "b = res.openURL('file:///etc/passwd') "
                           "c = res.openURL('http://x.org/ ; rm -rf ~')");
  // Put back before the first assertion: ASSERT_EQ can leave the test, and the hook would then
  // point at a launches that no longer exists.
  platform::setUrlLauncherHook(previous);
  ASSERT_EQ(result, "");
  EXPECT_TRUE(boolean("a"));
  EXPECT_TRUE(boolean("b"));
  EXPECT_TRUE(boolean("c"));
  // All three calls answered true, so this list is what shows that one launch took place. The
  // address is passed as a single argument.
  EXPECT_EQ(launches.argv, (std::vector<std::string>{"xdg-open", "https://example.org/a?b=c"}));
}

} // namespace
