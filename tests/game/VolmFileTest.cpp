#include "VolmFixtures.h"

#include "game/BitmapFontData.h"
#include "game/CompoSpriteSetData.h"
#include "game/SpriteSheetData.h"
#include "game/TextGroup.h"
#include "game/TextGroupReader.h"
#include "game/VolmFile.h"
#include "io/IOException.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum Reader { SHEET, COMPO, FONT, LANGUAGES, GROUPS };

const char* const kReaderNames[] = {"sheet", "compo", "font", "languages", "groups"};

class VolmFileTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("volm.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }

  // A path below the fixture folder without the folder.
  static std::string relative(const lang::String& path) {
    std::string p = path.c_str();
    std::string base = fixtures_->folder() + "/";
    return p.compare(0, base.size(), base) == 0 ? p.substr(base.size()) : p;
  }

  static std::string numbers(std::initializer_list<int> values) {
    std::string text;
    for (int v : values)
      text += " " + std::to_string(v);
    return text;
  }

  // What one reader makes of the file, in a compact text:
  //   sheet:     [image] name x y w h pivotX pivotY, ...; [image] ...
  //   font:      [image leading tracking] code x y w h baseline, ...; ...
  //   compo:     name(sprite x y, ...) ...
  //   languages: name name ...
  //   groups:    the texts of languages 0 and 1: 0{id=text ...} 1-  (- when absent)
  // or "!" and the message of the io::IOException thrown, the file name as {file}.
  static std::string describe(Reader reader, game::VolmFile& file) {
    std::string text;
    try {
      switch (reader) {
      case SHEET: {
        game::SpriteSheetData data(file);
        for (const game::SpriteImageRecord& image : data.images()) {
          text += (text.empty() ? "[" : "; [") + relative(image.imagePath) + "]";
          for (int i = 0; i < image.sprites.size(); ++i) {
            const game::SpriteRecord& s = image.sprites[i];
            text += std::string(i ? ", " : " ") + s.name.c_str() +
                    numbers({s.x, s.y, s.width, s.height, s.pivotX, s.pivotY});
          }
        }
        break;
      }
      case FONT: {
        game::BitmapFontData data(file);
        for (const game::GlyphImageRecord& image : data.images()) {
          text += (text.empty() ? "[" : "; [") + relative(image.imagePath) +
                  numbers({image.leading, image.tracking}) + "]";
          for (int i = 0; i < image.glyphs.size(); ++i) {
            const game::GlyphRecord& g = image.glyphs[i];
            text += (i ? "," : "") + numbers({g.code, g.x, g.y, g.width, g.height, g.baseline});
          }
        }
        break;
      }
      case COMPO: {
        game::CompoSpriteSetData data(file);
        for (const game::CompoSpriteRecord& c : data.composites()) {
          text += (text.empty() ? "" : " ") + std::string(c.name.c_str()) + "(";
          for (int i = 0; i < c.parts.size(); ++i)
            text += (i ? ", " : "") + std::string(c.parts[i].sprite.c_str()) +
                    numbers({c.parts[i].x, c.parts[i].y});
          text += ")";
        }
        break;
      }
      case LANGUAGES:
        for (const lang::String& name : game::TextGroupReader::readLanguages(file))
          text += (text.empty() ? "" : " ") + std::string(name.c_str());
        break;
      case GROUPS:
        for (int index = 0; index < 2; ++index) {
          game::TextGroup group;
          text += (index ? " " : "") + std::to_string(index);
          if (!game::TextGroupReader::readGroup(file, index, group)) {
            text += "-";
            continue;
          }
          std::vector<std::string> texts;
          for (game::TextGroup::Table::ConstIterator it(group.texts()); it.next();)
            texts.push_back(std::string(it.key().c_str()) + "=" + it.value().c_str());
          std::sort(texts.begin(), texts.end());
          text += "{";
          for (size_t i = 0; i < texts.size(); ++i)
            text += (i ? " " : "") + texts[i];
          text += "}";
        }
        break;
      }
    } catch (const io::IOException& e) {
      std::string message = e.getMessageText().c_str();
      const std::string name = file.fileName().c_str();
      for (size_t at; !name.empty() && (at = message.find(name)) != std::string::npos;)
        message.replace(at, name.size(), "{file}");
      return "!" + message;
    }
    return text;
  }

  // describe of a whole fixture file, read from disk.
  static std::string describeFile(Reader reader, const std::string& name) {
    std::string path = fixtures_->path(name);
    try {
      game::VolmFile file(path.c_str());
      return describe(reader, file);
    } catch (const io::IOException& e) {
      std::string message = e.getMessageText().c_str();
      size_t at = message.find(path);
      return "!" + (at == std::string::npos ? message : message.replace(at, path.size(), "{file}"));
    }
  }

  static gametest::VolmFixtures* fixtures_;
};

gametest::VolmFixtures* VolmFileTest::fixtures_ = nullptr;

const char kTruncated[] = "!Unexpected end of file in {file}.";
const char kMalformed[] = "!Malformed VOLM file: {file}";
const char kSheet[] = "[sheet.png] button 64 0 32 16 16 8, b\xc3\xa4ll -1 2 15 15 7 14";
const char kFont[] = "[glyphs.png 3 2] 65 0 0 10 16 12, 66 10 0 8 11 10, 65535 18 0 1 1 0";
const char kTwoLanguages[] = "0{no=No yes=Yes} 1{no=Ei yes=Kyll\xc3\xa4}";

TEST_F(VolmFileTest, ReadersAgreeWithTheFixtureTable) {
  ASSERT_TRUE(fixtures_->made());
  struct Case {
    const char* file;
    Reader reader;
    const char* expected;
  };
  const Case cases[] = {
      // Only the header: every reader finds nothing.
      {"header.dat", SHEET, ""},
      {"header.dat", COMPO, ""},
      {"header.dat", FONT, ""},
      {"header.dat", LANGUAGES, ""},
      {"header.dat", GROUPS, "0- 1-"},
      // The header's count one beyond the data is refused by every reader.
      {"too_long.dat", SHEET, kMalformed},
      {"too_long.dat", LANGUAGES, kMalformed},
      {"too_long.dat", GROUPS, kMalformed},
      // A smaller count is accepted, and every byte is still read as chunks.
      {"short_length.dat", SHEET, "[sheet.png] a 0 0 4 4 0 0"},
      {"short_length.dat", COMPO, "c(a 1 2)"},
      {"short_length.dat", FONT, "[glyphs.png 0 0] 65 0 0 10 16 12"},
      {"short_length.dat", LANGUAGES, "en_EN"},
      {"short_length.dat", GROUPS, "0{hi=Hello} 1-"},
      // Unknown chunks and sub-chunks (holding look-alike headers) pass by their size.
      {"unknown_first.dat", SHEET, "[sheet.png] a 1 2 3 4 5 6"},
      {"unknown_first.dat", LANGUAGES, "en_EN"},
      {"unknown_first.dat", GROUPS, "0{hi=Hello} 1-"},
      // An unknown chunk running past the end ends the reading without an error.
      {"oversized_unknown.dat", SHEET, "[sheet.png] a 0 0 4 4 0 0"},
      {"huge_unknown.dat", FONT, "[glyphs.png 1 2]"},
      // Counts of -1 read nothing.
      {"count_minus_one.dat", SHEET, "[sheet.png]"},
      {"count_minus_one.dat", COMPO, "empty()"},
      {"count_minus_one.dat", FONT, "[glyphs.png 0 0]"},
      {"count_minus_one.dat", LANGUAGES, ""},
      // A second sheet chunk brings its own image; a version 2 chunk passes by its size.
      {"two_sprt.dat", SHEET, "[sheet.png] a 0 0 1 1 0 0; [other.png] a 9 0 2 2 0 0, b 0 3 5 6 0 0"},
      {"compo.dat", COMPO, "house(wall 0 0, roof -3 -20) dot(a 5 5) dot()"},
      // Two text groups: the second language's is found behind the first.
      {"two_txgp.dat", LANGUAGES, "en_EN fi_FI"},
      {"two_txgp.dat", GROUPS, kTwoLanguages},
      // A later LDAT replaces the languages, a later LIDS the ids of the groups behind it.
      {"two_ldat_lids.dat", LANGUAGES, "en_EN fi_FI"},
      {"two_ldat_lids.dat", GROUPS, "0{old=Old} 1{new=Second}"},
      {"txgp_before_lids.dat", LANGUAGES, "en_EN"},
      {"txgp_before_lids.dat", GROUPS, "!Missing LIDS chunk before TXGP chunk in file {file}"},
      // Fewer groups than languages: the list reads, the missing group is none.
      {"few_txgp.dat", LANGUAGES, "en_EN fi_FI"},
      {"few_txgp.dat", GROUPS, "0{hi=Hello} 1-"},
      {"bad_utf.dat", SHEET, "!Invalid UTF-8 data in {file}."},
      {"trailing.dat", SHEET, kTruncated},
      {"missing.dat", SHEET, "!Failed to open {file}"},
      // Image names count from the resource file's own folder.
      {"sub/nested.dat", SHEET, "[img/tiles.png]"},
      {"sub/nested.dat", FONT, "[sub/glyphs.png 0 0]"},
      // The headerless forms read as their chunked twins.
      {"sheet_chunked.dat", SHEET, kSheet},
      {"sheet_legacy.dat", SHEET, kSheet},
      {"sheet_legacy.dat", COMPO,
       "!Malformed VOLM file: {file} (not a VOLM resource file: it begins with "
       "\"\\x00\\x09sheet.\")"},
      {"font_chunked.dat", FONT, kFont},
      {"font_legacy.dat", FONT, kFont},
      {"text_legacy.dat", LANGUAGES, "en_EN fi_FI"},
      {"text_legacy.dat", GROUPS, kTwoLanguages},
      // Each reader takes its own chunk from a file holding all kinds.
      {"everything.dat", SHEET, "[sheet.png] s 0 0 2 3 1 1"},
      {"everything.dat", COMPO, "c(s 1 1)"},
      {"everything.dat", FONT, "[glyphs.png 1 -1] 233 0 0 5 7 6"},
      {"everything.dat", LANGUAGES, "en_EN"},
      {"everything.dat", GROUPS, "0{k=v} 1-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describeFile(c.reader, c.file), c.expected)
        << c.file << " read as " << kReaderNames[c.reader];
}

// A file of another kind in place of a resource file (a text file, an
// empty one, one with another magic) is refused as not being one, by every
// reader; those with a headerless form also say how that reading failed.
TEST_F(VolmFileTest, FilesOfAnotherKindAreNotResourceFiles) {
  const struct {
    const char* what;
    std::string bytes;
    const char* start; // as the messages give it
  } files[] = {
      {"empty", "", "it is empty"},
      {"shorter than the magic", "VOL", "it begins with \"VOL\""},
      {"another magic", "VOLX\x7f\x7f\x7f\x7f", "it begins with \"VOLX\\x7F\\x7F\\x7F\\x7F\""},
      {"a text file", "-- the level's blocks\nblocks = {}\n", "it begins with \"-- the l\""},
      {"a PNG image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "it begins with \"\\x89PNG\\x0D\\x0A\\x1A\\x0A\""},
  };
  const struct {
    Reader reader;
    const char* kind; // null: no headerless form
  } readers[] = {{SHEET, "sprite sheet"}, {FONT, "font"}, {COMPO, nullptr},
                 {LANGUAGES, "text file"}, {GROUPS, "text file"}};
  for (const auto& f : files)
    for (const auto& r : readers) {
      SCOPED_TRACE(std::string(f.what) + " read as " + kReaderNames[r.reader]);
      game::VolmFile file("other.dat", f.bytes.data(), static_cast<int>(f.bytes.size()));
      const std::string got = describe(r.reader, file);
      if (!r.kind) {
        EXPECT_EQ("!Malformed VOLM file: {file} (not a VOLM resource file: " + std::string(f.start) +
                      ")",
                  got);
        continue;
      }
      const std::string head = "!{file} is not a VOLM resource file (" + std::string(f.start) +
                               "), nor a headerless " + r.kind + ": ";
      EXPECT_EQ(0u, got.rfind(head, 0)) << got;
      // Then the reading's own refusal.
      const std::string cause = got.substr(got.size() < head.size() ? got.size() : head.size());
      EXPECT_TRUE(cause == kTruncated + 1 || cause == "Invalid UTF-8 data in {file}.") << cause;
    }
}

TEST_F(VolmFileTest, HeaderlessFormsGiveTheSameRecords) {
  ASSERT_TRUE(fixtures_->made());
  game::VolmFile sheetChunked(fixtures_->path("sheet_chunked.dat").c_str());
  game::VolmFile sheetLegacy(fixtures_->path("sheet_legacy.dat").c_str());
  game::SpriteSheetData chunked(sheetChunked), legacy(sheetLegacy);
  EXPECT_TRUE(chunked.chunked());
  EXPECT_FALSE(legacy.chunked());
  ASSERT_EQ(chunked.images().size(), 1);
  ASSERT_EQ(legacy.images().size(), 1);
  EXPECT_TRUE(chunked.images()[0] == legacy.images()[0]);

  game::VolmFile fontChunked(fixtures_->path("font_chunked.dat").c_str());
  game::VolmFile fontLegacy(fixtures_->path("font_legacy.dat").c_str());
  game::BitmapFontData chunkedFont(fontChunked), legacyFont(fontLegacy);
  EXPECT_TRUE(chunkedFont.chunked());
  EXPECT_FALSE(legacyFont.chunked());
  ASSERT_EQ(chunkedFont.images().size(), 1);
  ASSERT_EQ(legacyFont.images().size(), 1);
  EXPECT_TRUE(chunkedFont.images()[0] == legacyFont.images()[0]);
}

// Every cut of a file: files that their reader reads to the last byte refuse
// every cut with a stream error; the others either read or refuse, but never
// read outside the data (the sanitizer build watches that).
TEST_F(VolmFileTest, TruncationAtEveryOffset) {
  ASSERT_TRUE(fixtures_->made());
  support::LogCapture quiet; // thousands of exceptions
  struct Case {
    const char* file;
    Reader reader;
    bool readsToTheEnd;
  };
  const Case cases[] = {
      {"sheet_chunked.dat", SHEET, true},  {"sheet_legacy.dat", SHEET, true},
      {"font_chunked.dat", FONT, true},    {"font_legacy.dat", FONT, true},
      {"compo.dat", COMPO, true},          {"two_txgp.dat", GROUPS, true},
      {"text_legacy.dat", GROUPS, true},   {"everything.dat", SHEET, true},
      {"everything.dat", LANGUAGES, true}, {"short_length.dat", SHEET, false},
      {"short_length.dat", COMPO, false},  {"short_length.dat", FONT, false},
      {"short_length.dat", GROUPS, false}, {"short_length.dat", LANGUAGES, false},
      {"unknown_first.dat", GROUPS, false}, {"text_legacy.dat", LANGUAGES, false},
  };
  for (const Case& c : cases) {
    std::string bytes = fixtures_->bytes(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    std::string whole;
    {
      game::VolmFile file(c.file, bytes.data(), static_cast<int>(bytes.size()));
      whole = describe(c.reader, file);
    }
    EXPECT_NE(whole.substr(0, 1), "!") << c.file << ": " << whole;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      game::VolmFile file(c.file, bytes.data(), static_cast<int>(cut));
      std::string got = describe(c.reader, file);
      // A cut inside the magic leaves a file without the header.
      const bool notVolm = got.rfind("!{file} is not a VOLM resource file (", 0) == 0 ||
                           got.rfind("!Malformed VOLM file: {file} (not a VOLM resource file: ", 0) == 0;
      bool refused = got == kTruncated || got == kMalformed || notVolm;
      if (c.readsToTheEnd)
        EXPECT_TRUE(refused) << c.file << " cut at " << cut << ": " << got;
      else
        EXPECT_TRUE(refused || got.substr(0, 1) != "!") << c.file << " cut at " << cut << ": " << got;
    }
  }
}

} // namespace
