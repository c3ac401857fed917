// io::PropertyParser: texts to sorted pairs, look-ups, and the messages of a
// malformed text and of the typed getters.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "io/IOException.h"
#include "io/PropertyParser.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

namespace {

// The pairs in order, as "key=value|key=value".
std::string pairsOf(const io::PropertyParser& p) {
  std::string out;
  for (const io::PropertyParser::Property& prop : p.properties()) {
    if (!out.empty())
      out += '|';
    out += std::string(prop.key.data(), prop.key.length()) + "=" +
           std::string(prop.value.data(), prop.value.length());
  }
  return out;
}

} // namespace

// Keys are folded to lower case and the pairs sorted by key. Blanks after '=' are skipped across
// line breaks, so in "a=\n\nb=1" the value of a is "b=1"; a ';' right after '=' gives a truly
// empty value. "--" starts a comment even inside a value, and an empty key is accepted.
TEST(PropertyParser, TextsToPairs) {
  struct Case {
    const char* text;
    const char* pairs;
  } cases[] = {
      {"", ""},
      {" \n\t\r\n ", ""},
      {"-- particles\nGravity = 0 9.8\nrate=5", "gravity=0 9.8|rate=5"},
      {"z=1\ny=2\nx=3", "x=3|y=2|z=1"},
      {"KeY=MiXed Case", "key=MiXed Case"},
      {"\xC4Q=1", "\xC4q=1"},                      // only ASCII letters fold
      {"k = one  two \t \r\nn=2", "k=one  two|n=2"},  // trailing blanks and CR go
      {"a\n=\n1", "a=1"},                          // blanks around '=' span lines
      {"a=\n\nb=1", "a=b=1"},                      // an empty value takes the next line
      {"a=b=c", "a=b=c"},
      // A comment runs to the end of its line and leaves the line break.
      {"a = 1 -- note\nb = 2", "a=1|b=2"},
      {"a=1--note", "a=1"},
      {"url = x--y\nb=2", "b=2|url=x"},
      {"a=x\r\n--c\r\n-- d\nb=y", "a=x|b=y"},
      {"-- only a comment", ""},
      {"a=-", "a=-"},
      // ';' ends a value and separates pairs.
      {"a=1;b=2", "a=1|b=2"},
      {"a = 1 ; b = 2 ;", "a=1|b=2"},
      {";;a=1;;b=;", "a=1|b="},
      {"=5", "=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    io::PropertyParser p;
    // The second argument names the set; it does not affect the pairs and appears in error
    // messages.
    p.parse(c.text, "set");
    EXPECT_EQ(pairsOf(p), c.pairs);
    EXPECT_EQ(p.name(), "set");
  }
}

TEST(PropertyParser, FindCopiesTheValueOfTheExactKey) {
  io::PropertyParser p;
  p.parse("Speed = fast\nsize=;\nspeedy = no", "fx.txt");
  // Filled with a marker, so the check after the four failed look-ups shows that a failed find
  // leaves the array untouched.
  lang::Array<char> out(3, 'x');
  EXPECT_FALSE(p.find("Speed", out));  // keys are stored in lower case
  EXPECT_FALSE(p.find("spee", out));
  EXPECT_FALSE(p.find("zzz", out));
  EXPECT_FALSE(p.find(nullptr, out));
  EXPECT_EQ(std::string(out.data(), out.size()), "xxx");
  ASSERT_TRUE(p.find("speed", out));
  // The copy ends with a zero that size counts: 4 letters give 5, and the empty value of "size"
  // gives 1.
  EXPECT_EQ(std::string(out.data(), out.size()), std::string("fast", 5));
  ASSERT_TRUE(p.find("size", out));
  EXPECT_EQ(out.size(), 1);
  EXPECT_EQ(out[0], 0);
}

TEST(PropertyParser, PairWithoutEqualsSign) {
  support::LogCapture log;
  struct Case {
    const char* text;
    const char* message;
    const char* before;  // pairs read before the failing one
  } cases[] = {
      {"rate=5\nWord\n", "Missing \"word=<value>\" on line 2 of property set \"fx.txt\":\nrate=5\nWord\n",
       "rate=5"},
      {"-- head\nword\nx=1", "Missing \"word=<value>\" on line 2 of property set \"fx.txt\":\n\nword\nx=1",
       ""},
      {"a=1;b 2", "Missing \"b=<value>\" on line 1 of property set \"fx.txt\":\na=1;b 2", "a=1"},
      {"z=1\ny=2\nlast", "Missing \"last=<value>\" on line 3 of property set \"fx.txt\":\nz=1\ny=2\nlast",
       "z=1|y=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    io::PropertyParser p;
    EXPECT_EQ(support::thrown<io::IOException>([&] { p.parse(c.text, "fx.txt"); }), c.message);
    // Pairs read before the error stay, in reading order: z stands before y because sorting has
    // not happened yet.
    EXPECT_EQ(pairsOf(p), c.before);
  }
}

// Integers are read as numbers and then checked: 3.0 gives 3, 3.5 is refused, and 2147483648, one
// above INT_MAX, fails instead of wrapping. Text after the number is ignored, as in 12abc, but an
// 'e' with no exponent digits is an error. A text with no number reads as 0. Booleans have no such
// fallback: an unknown word throws.
TEST(PropertyParser, TypedGetters) {
  support::LogCapture log;
  io::PropertyParser p;
  p.parse("b1=Enabled\nb2=TRUE\nb3=yes\nb4=1\nb5=False\nb6=NO\nb7=disabled\nb8=0\nb9=on\n"
          "i1=3.0\ni2=3.5\ni3=1ex\ni4=-2147483648\ni5=2147483647\ni6=2147483648\n"
          "i7=-2147483649\ni8=1e400\ni9=word\ni10=12abc\n"
          "n1=0 9.8\nn2=2.5\nn3=1ex\nn4=-1e3\nn5=x",
          "fx.txt");
  enum Getter { BOOLEAN, INTEGER, NUMBER };
  struct Case {
    Getter getter;
    const char* key;
    std::string result;  // the value printed, or the message
  } cases[] = {
      {BOOLEAN, "b1", "1"},
      {BOOLEAN, "b2", "1"},
      {BOOLEAN, "b3", "1"},
      {BOOLEAN, "b4", "1"},
      {BOOLEAN, "b5", "0"},
      {BOOLEAN, "b6", "0"},
      {BOOLEAN, "b7", "0"},
      {BOOLEAN, "b8", "0"},
      {BOOLEAN, "b9", "Failed to parse boolean b9 from \"fx.txt\""},
      {BOOLEAN, "none", "Failed to parse boolean, no key none in \"fx.txt\""},
      {INTEGER, "i1", "3"},
      {INTEGER, "i2", "Failed to parse integer i2 from \"fx.txt\" (number is not integer)"},
      {INTEGER, "i3", "Failed to parse integer i3 from \"fx.txt\""},
      {INTEGER, "i4", std::to_string(INT_MIN)},
      {INTEGER, "i5", std::to_string(INT_MAX)},
      {INTEGER, "i6", "Failed to parse integer i6 from \"fx.txt\""},  // out of range
      {INTEGER, "i7", "Failed to parse integer i7 from \"fx.txt\""},
      {INTEGER, "i8", "Failed to parse integer i8 from \"fx.txt\""},
      {INTEGER, "i9", "0"},  // no number at all reads as 0
      {INTEGER, "i10", "12"},
      {INTEGER, "none", "Failed to parse number, no key none in \"fx.txt\""},
      {NUMBER, "n1", "0"},  // the number stops at the blank
      {NUMBER, "n2", "2.5"},
      {NUMBER, "n3", "Failed to parse number n3 from \"fx.txt\""},
      {NUMBER, "n4", "-1000"},
      {NUMBER, "n5", "0"},
      {NUMBER, "i1", "3"},
      {NUMBER, "none", "Failed to parse number, no key none in \"fx.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string result;
    // result is set only when the getter returns; if it throws, message holds the text to compare
    // instead.
    std::string message = support::thrown<io::IOException>([&] {
      char text[32];
      if (c.getter == BOOLEAN)
        std::snprintf(text, sizeof text, "%d", p.getBoolean(c.key) ? 1 : 0);
      else if (c.getter == INTEGER)
        std::snprintf(text, sizeof text, "%d", p.getInteger(c.key));
      else
        std::snprintf(text, sizeof text, "%g", p.getNumber(c.key));
      result = text;
    });
    EXPECT_EQ(message.empty() ? result : message, c.result);
  }
  // The boolean getter folds only its copy of the value.
  lang::Array<char> out;
  ASSERT_TRUE(p.find("b2", out));
  EXPECT_STREQ(out.data(), "TRUE");
}

TEST(PropertyParser, EmptySetAndReparse) {
  support::LogCapture log;
  io::PropertyParser p;
  p.parse("", "empty");
  EXPECT_EQ(support::thrown<io::IOException>([&] { p.getBoolean("a"); }), "Failed to parse boolean, no key a in \"empty\"");
  EXPECT_EQ(support::thrown<io::IOException>([&] { p.getInteger("a"); }), "Failed to parse number, no key a in \"empty\"");
  EXPECT_EQ(support::thrown<io::IOException>([&] { p.getNumber("a"); }), "Failed to parse number, no key a in \"empty\"");

  p.parse("a=1\nb=2", "first");
  // Parsing again replaces pairs, name and text, so key a is gone and the message names "second".
  p.parse("c = 3 -- x", "second");
  EXPECT_EQ(pairsOf(p), "c=3");
  // The blank before the comment stays in the text, although the value of c is just "3".
  EXPECT_EQ(p.text(), "c = 3 ");
  EXPECT_EQ(support::thrown<io::IOException>([&] { p.getInteger("a"); }), "Failed to parse number, no key a in \"second\"");
  EXPECT_EQ(p.getInteger("c"), 3);
}

TEST(PropertyParser, ManyPairsAreAllFound) {
  // Enough pairs, written out of order, to exercise the halving search.
  std::string text;
  // 37 and 200 share no factor, so (i * 37) % 200 takes each value from 0 to 199 once: 0, 37, 74,
  // 111, 148, 185, 22 and so on.
  for (int i = 0; i < 200; ++i)
    text += "key" + std::to_string((i * 37) % 200) + " = " + std::to_string((i * 37) % 200) + "\n";
  io::PropertyParser p;
  p.parse(text.c_str(), "many");
  ASSERT_EQ(p.properties().size(), 200);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(p.getInteger(("key" + std::to_string(i)).c_str()), i);
  lang::Array<char> out;
  // Three misses at different places: "key200" falls between "key20" and "key21", "key" before the
  // first key and "kez" after the last.
  EXPECT_FALSE(p.find("key200", out));
  EXPECT_FALSE(p.find("key", out));
  EXPECT_FALSE(p.find("kez", out));
}
