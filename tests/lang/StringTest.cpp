/*
 * Pins down what callers can observe of the byte string, its hash, the number scanner, the
 * tokenizer and the counted pointer. String contents are mostly compared through bytesOf, with
 * capacity and data pointers checked beside the text to show when a block is kept or replaced. The
 * hash test and one number test take their expected values from a Python script, so these two need
 * a working python3. The tests share no state and may run in any order.
 */
#include "lang/Hash.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include "support/Python.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using lang::String;

namespace {

// Built from pointer and length, so that zero bytes inside the content are compared too instead of
// ending the text.
std::string bytesOf(const String& s) { return std::string(s.data(), s.length()); }

} // namespace

// A null C string counts as empty. Even then data() must point at a readable terminator.
TEST(String, EmptyAndNull) {
  String a, b(static_cast<const char*>(nullptr));
  for (const String* s : {&a, &b}) {
    EXPECT_EQ(0, s->length());
    EXPECT_EQ(15, s->capacity());
    EXPECT_EQ('\0', s->data()[0]);
  }
}

// Growth takes half as much again if that covers the need: 15 + 7 = 22 when the 16th byte arrives,
// then 22 + 11 = 33 for 26 bytes.
TEST(String, GrowthKeepsInlineUpTo15AndGrowsByHalf) {
  String s("123456789012345");
  const char* inlineData = s.data();
  EXPECT_EQ(15, s.capacity());
  // Inline bytes lie within the String object itself, so the data pointer must fall between its
  // start and its end.
  EXPECT_GE(inlineData, reinterpret_cast<const char*>(&s));
  EXPECT_LT(inlineData, reinterpret_cast<const char*>(&s + 1));
  s.append("x");
  EXPECT_EQ(22, s.capacity());
  EXPECT_EQ(16, s.length());
  s.append("0123456789");
  EXPECT_EQ(33, s.capacity());
  EXPECT_EQ("123456789012345x0123456789", bytesOf(s));
  // Byte by byte: capacity only ever grows by half (or to the need).
  int cap = s.capacity();
  for (int i = 0; i < 200; ++i) {
    s.append('a');
    if (s.capacity() != cap) {
      EXPECT_EQ(cap + cap / 2, s.capacity());
      cap = s.capacity();
    }
    // The terminator is not part of the capacity, so it must be there even when the string is
    // exactly full, as at length 33 here.
    ASSERT_EQ('\0', s.data()[s.length()]);
  }
  // A big reserve goes straight to the request.
  s.reserve(10000);
  EXPECT_EQ(10000, s.capacity());
  // Shorter content keeps the block.
  const char* block = s.data();
  s = "ab";
  EXPECT_EQ(10000, s.capacity());
  EXPECT_EQ(block, s.data());
  EXPECT_EQ("ab", bytesOf(s));
}

TEST(String, CopiesAreIndependentValues) {
  String a("a long string that lives on the heap");
  String b(a);
  EXPECT_NE(a.data(), b.data());
  b.append("!");
  EXPECT_EQ("a long string that lives on the heap", bytesOf(a));
  String c;
  c = b;
  EXPECT_EQ(bytesOf(b), bytesOf(c));
  String shortOne(String("tiny"));
  EXPECT_EQ(15, shortOne.capacity());
}

// substring takes begin and end, the range constructor takes begin and count: substring(0, 5)
// gives "hello", String(s, 3, 4) gives "lo w". A count of -1 means up to the end of the source.
TEST(String, SubstringAndRangeConstructor) {
  String s("hello world");
  EXPECT_EQ("world", bytesOf(s.substring(6)));
  EXPECT_EQ("hello", bytesOf(s.substring(0, 5)));
  EXPECT_EQ("lo w", bytesOf(String(s, 3, 4)));
  EXPECT_EQ("lo world", bytesOf(String(s, 3, -1)));
  EXPECT_EQ("lo world", bytesOf(String(s, 3, 9)));  // one beyond the end
  // Hostile ranges stay inside the source.
  EXPECT_EQ("", bytesOf(String(s, 50, 2)));
  // A begin equal to the length and an end before the begin both give an empty string.
  EXPECT_EQ("", bytesOf(s.substring(11)));
  EXPECT_EQ("", bytesOf(s.substring(4, 2)));
  // A negative begin moves to 0 without shortening the count, so three bytes come back and not
  // none.
  EXPECT_EQ("hel", bytesOf(String(s, -3, 3)));
}

// Source and destination overlap here, so the wanted bytes have to move to the front of the same
// block. Each case runs through both forms, a String with a range and a raw pointer with a length.
TEST(String, AssignFromItselfKeepsTheBlock) {
  struct Case {
    int begin, count;
    const char* expect;
  } cases[] = {
      {0, -1, "abcdefghijklmnopqrstuvwxyz"},
      {0, 3, "abc"},
      {5, 4, "fghi"},
      {20, -1, "uvwxyz"},
      {20, 100, "uvwxyz"},
      {26, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    String s("abcdefghijklmnopqrstuvwxyz");
    const char* block = s.data();
    int cap = s.capacity();
    s.assign(s, c.begin, c.count);
    EXPECT_EQ(c.expect, bytesOf(s));
    EXPECT_EQ(block, s.data());
    EXPECT_EQ(cap, s.capacity());
    EXPECT_EQ('\0', s.data()[s.length()]);

    String t("abcdefghijklmnopqrstuvwxyz");
    block = t.data();
    // The pointer form is given an exact length, cut to what the source holds: {20, 100} becomes
    // 26 - 20 = 6 and {26, 1} becomes 0.
    int n = c.count < 0 || c.count > 26 - c.begin ? 26 - c.begin : c.count;
    t.assign(t.data() + c.begin, n);
    EXPECT_EQ(std::string(c.expect).substr(0, n), bytesOf(t));
    EXPECT_EQ(block, t.data());
  }
  String s("self");
  s = s;
  EXPECT_EQ("self", bytesOf(s));
}

TEST(String, AppendForms) {
  String s("ab");
  s.append(String()).append("");
  EXPECT_EQ("ab", bytesOf(s));
  // Appending nothing must not push the string out of its inline buffer.
  EXPECT_EQ(15, s.capacity());
  s.append(String("cd")).append("ef").append('g');
  EXPECT_EQ("abcdefg", bytesOf(s));
  // Appending itself (and a part of itself) while the block moves.
  s.append(s);
  EXPECT_EQ("abcdefgabcdefg", bytesOf(s));
  // Doubling 7 bytes to 14 still fitted inline; this second doubling, to 28, is the one that
  // outgrows the 15 bytes.
  s.append(s);
  EXPECT_EQ("abcdefgabcdefgabcdefgabcdefg", bytesOf(s));
  String t("0123456789abcde");
  // The argument points at the last five bytes of t itself. 15 + 5 exceeds the inline room, so
  // those bytes must survive the move to a larger block.
  t.append(t.data() + 10);
  EXPECT_EQ("0123456789abcdeabcde", bytesOf(t));

  EXPECT_EQ("abcd", bytesOf(String("ab") + String("cd")));
  EXPECT_EQ("ab cd", bytesOf(String("ab") + " cd"));
  String big = String("0123456789") + String("0123456789");
  EXPECT_EQ(20, big.length());
  // Embedded zero bytes are content.
  String z;
  z.assign("a\0b", 3);
  EXPECT_EQ(std::string("a\0ba\0b", 6), bytesOf(z + z));
}

// Bytes compare as unsigned values and the result is exactly -1, 0 or 1, so 0xE4 sorts above 'A'.
// If one string is a prefix of the other, the shorter comes first.
TEST(String, CompareTo) {
  struct Case {
    const char* a;
    int alen;
    const char* b;
    int blen;
    int expect;
  } cases[] = {
      {"abc", 3, "abd", 3, -1},
      {"abc", 3, "ab", 2, 1},
      {"abc", 3, "abc", 3, 0},
      {"ab", 2, "abc", 3, -1},
      {"\xE4", 1, "A", 1, 1},
      {"", 0, "", 0, 0},
      {"", 0, "a", 1, -1},
      // The first difference decides, also inside a 4-byte step.
      {"abcdefgh", 8, "abcdefgi", 8, -1},
      {"abcdXfgh", 8, "abcdAfgz", 8, 1},
      {"aXcd", 4, "bAcd", 4, -1},
      {"abc\xFF", 4, "abc\x01", 4, 1},
      {"\x01\xFF\xFF\xFF", 4, "\x02\x00\x00\x00", 4, -1},
      {"a\0b", 3, "a\0c", 3, -1},
      {"a\0", 2, "a", 1, 1},
  };
  // One row catches a comparison of whole words: 01 FF FF FF and 02 00 00 00, read as
  // little-endian integers, would come out as greater, while the first byte says less.
  for (const Case& c : cases) {
    String a;
    a.assign(c.a, c.alen);
    SCOPED_TRACE(std::string(c.a, c.alen) + " vs " + std::string(c.b, c.blen));
    EXPECT_EQ(c.expect, a.compareTo(c.b, c.blen));
    String b;
    b.assign(c.b, c.blen);
    // Swapping the sides must negate the result, and operator== must agree with a result of 0.
    EXPECT_EQ(-c.expect, b.compareTo(a));
    EXPECT_EQ(c.expect == 0, a == b);
  }
  EXPECT_TRUE(String("abc") == "abc");
  EXPECT_FALSE(String("abc") == "abcd");
  EXPECT_TRUE(String() == static_cast<const char*>(nullptr));
}

TEST(String, HashMatchesSignedByteReference) {
  std::vector<std::string> inputs = {"", "a", "ab", "\xFF", "hello world", "\xC3\xA4pfel",
                                     std::string(100, '\x80'), "The quick brown fox jumps"};
  // Reference: h = h*31 + signed byte, wrapped to a signed 32-bit value.
  const char* program =
      "import sys\n"
      "for line in sys.argv[1:]:\n"
      "  h = 0\n"
      "  for b in bytes.fromhex(line):\n"
      "    h = (h * 31 + (b - 256 if b >= 128 else b)) & 0xFFFFFFFF\n"
      "  print(h - (1 << 32) if h >= (1 << 31) else h)\n";
  // Hex carries raw bytes such as 0xFF unchanged through the script's arguments; bytes.fromhex
  // turns them back.
  std::vector<std::string> hexes;
  for (const std::string& in : inputs)
    hexes.push_back(support::hexOf(in));
  std::vector<std::string> expect = support::pythonLines(program, hexes);
  // A mismatch has to stop the test, because the loop below indexes expect by the position in
  // inputs.
  ASSERT_EQ(inputs.size(), expect.size()) << "python3 gave no answer";
  lang::Hash<String> hash;
  for (size_t i = 0; i < inputs.size(); ++i) {
    String s;
    s.assign(inputs[i].data(), static_cast<int>(inputs[i].size()));
    EXPECT_EQ(std::atoll(expect[i].c_str()), hash(s)) << expect[i];
  }
  EXPECT_EQ(97, hash(String("a")));
  // 97 * 31 + 98 = 3105.
  EXPECT_EQ(3105, hash(String("ab")));
  EXPECT_EQ(-1, hash(String("\xFF")));
}

TEST(String, SetLength) {
  String s("ab");
  s.setLength(5);
  EXPECT_EQ(std::string("ab\0\0\0", 5), bytesOf(s));
  EXPECT_EQ('\0', s.data()[5]);
  String t("abc");
  t.setLength(1);
  EXPECT_EQ("a", bytesOf(t));
  t.setLength(1);
  EXPECT_EQ("a", bytesOf(t));
  // The bytes 'b' and 'c' cut off above must not reappear: growing clears everything behind the
  // old length. Half more than 15 would give only 22, so the capacity goes straight to 40.
  t.setLength(40);
  EXPECT_EQ(40, t.length());
  EXPECT_EQ(40, t.capacity());
  // Runs to 40 inclusive to cover the terminator as well.
  for (int i = 1; i <= 40; ++i)
    ASSERT_EQ('\0', t.data()[i]);
  // A negative length counts as 0.
  t.setLength(-4);
  EXPECT_EQ(0, t.length());
}

// The second argument is the highest index at which a match may start: "na" from 3 finds 2, not 4.
// An empty needle matches right there, capped at the length 6, and a negative start finds nothing.
TEST(String, LastIndexOf) {
  String s("banana");
  struct Case {
    const char* needle;
    int from, expect;
  } cases[] = {
      {"a", 10, 5}, {"na", 3, 2}, {"x", 10, -1}, {"banana", 0, 0}, {"bananas", 10, -1},
      {"", 10, 6},  {"", 2, 2},   {"b", 0, 0},   {"a", 0, -1},     {"an", 2, 1},
      {"a", -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expect, s.lastIndexOf(String(c.needle), c.from)) << c.needle << " " << c.from;
}

// Letters are not decoded: only the bytes 'a' to 'z' change, so both bytes of the accented letter
// pass through.
TEST(String, ToUpperCaseLeavesMultiByteLetters) {
  String s("caf\xC3\xA9 au lait!");
  String u = s.toUpperCase();
  EXPECT_EQ("CAF\xC3\xA9 AU LAIT!", bytesOf(u));
  EXPECT_EQ("caf\xC3\xA9 au lait!", bytesOf(s));
  // Holds each byte value once, starting with zero, which must not end the conversion early.
  String all;
  for (int b = 0; b < 256; ++b)
    all.append(static_cast<char>(b));
  String up = all.toUpperCase();
  ASSERT_EQ(256, up.length());
  for (int b = 0; b < 256; ++b) {
    unsigned char want = b >= 'a' && b <= 'z' ? b - 32 : b;
    EXPECT_EQ(want, static_cast<unsigned char>(up[b])) << b;
  }
}

// 'd' marks an exponent just as 'e' does. A foreign character after a lone point gives 623, after
// the exponent mark or its sign 648. Text that ends right after the mark is no error, but its
// value is 0.
TEST(StringToDouble, Cases) {
  struct Case {
    const char* text;
    double value;
    int error;
    int stop;  // scan position, -1 to skip
  } cases[] = {
      {"", 0, 0, 0},
      {"   ", 0, 0, 3},
      {"  -12.5", -12.5, 0, 7},
      {"1e3", 1000, 0, 3},
      {"2.5E-1", 0.25, 0, 6},
      {"7d2", 700, 0, 3},
      {"7D+2", 700, 0, 4},
      {"5.", 5, 0, 2},
      {".", 0, 0, 1},
      {".5", 0.5, 0, 2},
      {"+3", 3, 0, 2},
      {"-", 0, 0, 1},
      {"abc", 0, 0, 0},
      {"-x", 0, 0, 1},
      {".x", 0, 623, -1},
      {"1ex", 0, 648, -1},
      {"1e+x", 0, 648, -1},
      {"1e", 0, 0, 2},
      {"1e-", 0, 0, 3},
      {"1.0 more text", 1, 0, 3},
      {"12abc", 12, 0, 2},
      {"5.x", 5, 0, 2},
      {"0.1234567890123456789012", 0.1234567890123456789012, 0, -1},
      {"\t\n42", 42, 0, 4},
      {"\xE4", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    // Starts at -1 so that an expected 0 proves the function wrote it.
    int error = -1;
    double v = lang::stringToDouble(c.text, &end, &error);
    EXPECT_DOUBLE_EQ(c.value, v) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
    if (c.stop >= 0) {
      // The offset counts skipped white space too: "  -12.5" stops at 2 + 5 = 7.
      EXPECT_EQ(c.stop, end - c.text) << c.text;
    }
  }
  EXPECT_EQ(3.5, lang::stringToDouble("3.5", nullptr, nullptr));
}

// Values too large become HUGE_VAL with the sign of the number, values too small become 0. The 400
// nines overflow without any exponent, and 1.8e308 lies just above the largest double, about
// 1.797e308.
TEST(StringToDouble, OverflowGivesHugeVal) {
  EXPECT_EQ(HUGE_VAL, lang::stringToDouble("1e400", nullptr, nullptr));
  EXPECT_EQ(-HUGE_VAL, lang::stringToDouble("-1e400", nullptr, nullptr));
  EXPECT_EQ(HUGE_VAL, lang::stringToDouble(std::string(400, '9').c_str(), nullptr, nullptr));
  EXPECT_EQ(HUGE_VAL, lang::stringToDouble("1.8e308", nullptr, nullptr));
  EXPECT_EQ(0.0, lang::stringToDouble("1e-400", nullptr, nullptr));
}

TEST(StringToDouble, AgreesWithPythonOnPlainNumbers) {
  const char* texts[] = {"0", "1", "3.14159", "-0.001", "123456.789", "6.02e23", "1.5e-7",
                         "42.0e+2", "-987654321.125", "0.3"};
  std::vector<std::string> args(std::begin(texts), std::end(texts));
  std::vector<std::string> expect =
      support::pythonLines("import sys\nfor t in sys.argv[1:]: print(repr(float(t)))", args);
  ASSERT_EQ(args.size(), expect.size()) << "python3 gave no answer";
  // The allowed distance scales with the value, so "0" has none and must match exactly.
  for (size_t i = 0; i < args.size(); ++i) {
    // repr prints enough digits to restore the same double, so nothing is lost on the way back.
    double want = std::strtod(expect[i].c_str(), nullptr);
    int error = -1;
    double v = lang::stringToDouble(texts[i], nullptr, &error);
    EXPECT_EQ(0, error);
    // Digit-by-digit scaling may differ from a correctly rounded parse in the last bits.
    EXPECT_NEAR(want, v, std::fabs(want) * 1e-14) << texts[i];
  }
}

TEST(NextToken, Words) {
  char dst[256];
  const char* end = nullptr;
  const char* text = "  first second";
  EXPECT_EQ(5, lang::nextToken(text, dst, &end));
  EXPECT_STREQ("first", dst);
  EXPECT_EQ(text + 7, end);
  // The end of one call serves as the start of the next; the blank it points at is skipped as
  // leading white space.
  EXPECT_EQ(6, lang::nextToken(end, dst, &end));
  EXPECT_STREQ("second", dst);
  EXPECT_EQ('\0', *end);

  // Filled first, so that the terminator found in dst[0] must come from this call.
  std::memset(dst, 'x', sizeof dst);
  EXPECT_EQ(0, lang::nextToken(" \t\n ", dst, &end));
  EXPECT_EQ('\0', dst[0]);
  EXPECT_EQ(0, lang::nextToken("", dst, nullptr));

  // A long word is cut to 255 bytes plus terminator, so byte 256 keeps its mark. The end pointer
  // still passes the whole word: 1 + 300 = 301.
  std::string word(300, 'w');
  std::string line = " " + word + " next";
  std::vector<char> guarded(300, '#');
  EXPECT_EQ(255, lang::nextToken(line.c_str(), guarded.data(), &end));
  EXPECT_EQ(std::string(255, 'w'), std::string(guarded.data()));
  EXPECT_EQ('#', guarded[256]);
  EXPECT_EQ(line.c_str() + 301, end);
  // High bytes are word bytes, not white space.
  EXPECT_EQ(3, lang::nextToken("\xA0\xE4\x85 x", dst, nullptr));
}

namespace {

// Reports its destruction through a counter owned by the test, which must outlive the object.
struct Counted : lang::Object {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

} // namespace

TEST(Ptr, DeletesOnceWhenTheLastLetsGo) {
  int deaths = 0;
  {
    Counted* raw = new Counted(&deaths);
    EXPECT_EQ(0, raw->referenceCount());
    lang::Ptr<Counted> a(raw);
    EXPECT_EQ(1, raw->referenceCount());
    {
      lang::Ptr<Counted> b(a);
      // Pointers to the derived and the base type share the one count kept in the object.
      lang::Ptr<lang::Object> c(b);
      EXPECT_EQ(3, raw->referenceCount());
    }
    EXPECT_EQ(0, deaths);
    // Neither assigning itself nor the raw pointer it already holds may let the count touch 0 on
    // the way, as that would delete an object still in use.
    a = a;
    a = raw;
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(1, raw->referenceCount());
  }
  EXPECT_EQ(1, deaths);

  lang::Ptr<Counted> p(new Counted(&deaths));
  // The old object loses its only owner and dies during the assignment.
  p = new Counted(&deaths);
  EXPECT_EQ(2, deaths);
  p.reset();
  EXPECT_EQ(3, deaths);
  EXPECT_FALSE(p);
}
