/*
 * Checks how a set of text groups loads, replaces and releases languages from one data file. The
 * language list has to be read first; groups are then loaded by name, or together with "ALL", and
 * fetched with getTextGroup. Most expectations compare exact exception texts, which tell a
 * language that is listed but not loaded from one the file doesn't list. One test rewrites its
 * file between loads to show that a failed load leaves the earlier state in place.
 */
#include "VolmFixtures.h"

#include "game/TextGroup.h"
#include "game/TextGroupSet.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The fixture folder is built once and shared by the tests, so a test that changes a file works on
// a copy under another name.
class TextGroupSetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("volm.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(fixtures_->made()); }

  static lang::String path(const std::string& name) { return fixtures_->path(name).c_str(); }

  // The message of the lang::Exception (io::IOException included) that f throws.
  template <class F>
  static std::string messageOf(F f) {
    try {
      f();
    } catch (const lang::Exception& e) {
      return e.getMessageText().c_str();
    }
    // Stands for a call that returned normally, so tests can also use messageOf to assert that
    // nothing was thrown.
    return "(nothing thrown)";
  }

  static gametest::VolmFixtures* fixtures_;
};

gametest::VolmFixtures* TextGroupSetTest::fixtures_ = nullptr;

// The first text is for a language in the list without a loaded group, the second for a name that
// isn't in the list. Tests append the quoted language name.
const char kNotLoaded[] = "Trying to get TextGroup for language which is not loaded. Language: ";
const char kNotPresent[] = "Trying to get TextGroup for language not present in data file. Language: ";

// The same texts in the chunked and the headerless file.
const char* const kTwoLanguageFiles[] = {"two_txgp.dat", "text_legacy.dat"};

TEST_F(TextGroupSetTest, LoadsLanguagesOneByOne) {
  for (const char* name : kTwoLanguageFiles) {
    SCOPED_TRACE(name);
    game::TextGroupSet set(path(name));
    EXPECT_EQ(set.languages().size(), 0) << "nothing is read before readLanguages";
    set.readLanguages();
    ASSERT_EQ(set.languages().size(), 2);
    EXPECT_EQ(set.languages()[0], "en_EN");
    EXPECT_EQ(set.languages()[1], "fi_FI");

    game::TextGroup* fi = set.loadTextGroup("fi_FI");
    ASSERT_NE(fi, nullptr);
    EXPECT_EQ(fi->getString("yes"), "Kyll\xc3\xa4");
    EXPECT_EQ(fi->getString("no"), "Ei");
    EXPECT_EQ(set.getTextGroup("fi_FI"), fi);
    // Loading one language leaves the others unloaded, even though they are in the same file.
    EXPECT_EQ(messageOf([&] { set.getTextGroup("en_EN"); }), std::string(kNotLoaded) + "\"en_EN\"");
    EXPECT_EQ(messageOf([&] { set.getTextGroup("de_DE"); }), std::string(kNotPresent) + "\"de_DE\"");
    // Names are compared byte for byte.
    EXPECT_EQ(messageOf([&] { set.loadTextGroup("fi_fi"); }),
              "Trying to load TextGroup for language not present in data file. Language: \"fi_fi\"");

    // Loading again replaces the group.
    game::TextGroup* again = set.loadTextGroup("fi_FI");
    EXPECT_EQ(set.getTextGroup("fi_FI"), again);
    EXPECT_EQ(again->getString("yes"), "Kyll\xc3\xa4");
  }
}

TEST_F(TextGroupSetTest, AllLoadsAndReleasesEveryLanguage) {
  for (const char* name : kTwoLanguageFiles) {
    SCOPED_TRACE(name);
    game::TextGroupSet set(path(name));
    set.readLanguages();
    // "ALL" is taken as a request for every listed language, and the group returned is that of the
    // first one, here en_EN.
    game::TextGroup* first = set.loadTextGroup("ALL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, set.getTextGroup("en_EN"));
    EXPECT_EQ(first->getString("yes"), "Yes");
    EXPECT_EQ(set.getTextGroup("fi_FI")->getString("no"), "Ei");

    set.releaseTextGroup("fi_FI");
    EXPECT_EQ(messageOf([&] { set.getTextGroup("fi_FI"); }), std::string(kNotLoaded) + "\"fi_FI\"");
    // Releasing a listed language twice does nothing, while releasing an unlisted one throws.
    EXPECT_EQ(messageOf([&] { set.releaseTextGroup("fi_FI"); }), "(nothing thrown)");
    EXPECT_EQ(messageOf([&] { set.releaseTextGroup("sv_SE"); }),
              "Trying to release TextGroup for language not present in data file. "
              "Language: \"sv_SE\"");
    // Releasing one language leaves the others loaded.
    EXPECT_NE(set.getTextGroup("en_EN"), nullptr);

    set.releaseTextGroup("ALL");
    EXPECT_EQ(messageOf([&] { set.getTextGroup("en_EN"); }), std::string(kNotLoaded) + "\"en_EN\"");
  }

  game::TextGroupSet empty(path("header.dat"));
  empty.readLanguages();
  // With no languages listed there is no first group to return, so the result is null and not an
  // exception.
  EXPECT_EQ(empty.loadTextGroup("ALL"), nullptr);
}

TEST_F(TextGroupSetTest, MissingTextReadsAsItsIdAndStays) {
  game::TextGroupSet set(path("two_txgp.dat"));
  set.readLanguages();
  game::TextGroup* en = set.loadTextGroup("en_EN");
  ASSERT_EQ(en->texts().size(), 2);
  // Looking up an unknown id adds an entry whose text is the id itself, so a plain lookup can grow
  // the table, here from 2 to 3. The second lookup finds that entry and returns a reference to the
  // same string.
  lang::String& text = en->getString("maybe");
  EXPECT_EQ(text, "maybe");
  EXPECT_EQ(en->texts().size(), 3);
  EXPECT_EQ(&en->getString("maybe"), &text);
  EXPECT_EQ(en->texts().size(), 3);
}

TEST_F(TextGroupSetTest, ListedLanguageWithoutTextsGivesNoGroup) {
  // Stored files may list a language they carry no texts for: the list
  // reads, and loading that language stores nothing.
  game::TextGroupSet set(path("few_txgp.dat"));
  set.readLanguages();
  ASSERT_EQ(set.languages().size(), 2);
  game::TextGroup* en = set.loadTextGroup("en_EN");
  ASSERT_NE(en, nullptr);
  // A listed language without texts gives null and no exception. It then counts as not loaded, so
  // getTextGroup throws the kNotLoaded text rather than kNotPresent.
  EXPECT_EQ(set.loadTextGroup("fi_FI"), nullptr);
  EXPECT_EQ(set.getTextGroup("en_EN"), en);
  EXPECT_EQ(messageOf([&] { set.getTextGroup("fi_FI"); }), std::string(kNotLoaded) + "\"fi_FI\"");

  // Releasing everything has to work although fi_FI never had a group.
  set.releaseTextGroup("ALL");
  // "ALL" passes over the language without texts and still returns the group of en_EN.
  game::TextGroup* first = set.loadTextGroup("ALL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getString("hi"), "Hello");
  EXPECT_EQ(set.getTextGroup("en_EN"), first);
  EXPECT_EQ(messageOf([&] { set.getTextGroup("fi_FI"); }), std::string(kNotLoaded) + "\"fi_FI\"");
}

TEST_F(TextGroupSetTest, FailedLoadKeepsWhatWasLoaded) {
  const std::string good = fixtures_->bytes("two_txgp.dat");
  ASSERT_FALSE(good.empty());
  // A copy is rewritten below because the other tests share two_txgp.dat.
  fixtures_->write("reload.dat", good);
  game::TextGroupSet set(path("reload.dat"));
  set.readLanguages();
  // Loaded from the intact file. The cases below expect this same pointer and its texts to survive
  // each failed load.
  game::TextGroup* en = set.loadTextGroup("en_EN");

  struct Case {
    const char* what;
    std::string bytes;
    std::string language;
    std::string message;
  };
  const std::string file = fixtures_->path("reload.dat");
  // Losing only the last byte is enough to refuse en_EN, not just the language stored at the end.
  // An empty file gets a message with both refusals, that of the chunked form and that of the
  // headerless one.
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 1), "en_EN", "Malformed VOLM file: " + file},
      {"cut short", good.substr(0, good.size() - 1), "ALL", "Malformed VOLM file: " + file},
      {"gone", "", "en_EN",
       file + " is not a VOLM resource file (it is empty), nor a headerless text file: "
              "Unexpected end of file in " + file + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", loading " + c.language);
    // The set already exists when the file changes, so the errors below show that loading goes
    // back to the disk.
    fixtures_->write("reload.dat", c.bytes);
    EXPECT_EQ(messageOf([&] { set.loadTextGroup(c.language.c_str()); }), c.message);
    EXPECT_EQ(set.getTextGroup("en_EN"), en);
    EXPECT_EQ(en->getString("yes"), "Yes");
    // Matters most for the "ALL" case: a load that fails may not leave a language behind that
    // wasn't loaded before.
    EXPECT_EQ(messageOf([&] { set.getTextGroup("fi_FI"); }), std::string(kNotLoaded) + "\"fi_FI\"");
    // The language list stays too when it cannot be read again.
    EXPECT_NE(messageOf([&] { set.readLanguages(); }), "(nothing thrown)");
    EXPECT_EQ(set.languages().size(), 2);
  }
}

TEST_F(TextGroupSetTest, LanguageListErrors) {
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"missing.dat", "Failed to open " + fixtures_->path("missing.dat")},
      {"too_long.dat", "Malformed VOLM file: " + fixtures_->path("too_long.dat")},
  };
  for (const Case& c : cases) {
    // Constructed outside messageOf: even a missing file isn't reported until readLanguages.
    game::TextGroupSet set(path(c.file));
    EXPECT_EQ(messageOf([&] { set.readLanguages(); }), c.message) << c.file;
    // After a failed first read the list is still empty, not partly filled.
    EXPECT_EQ(set.languages().size(), 0) << c.file;
  }
}

} // namespace
