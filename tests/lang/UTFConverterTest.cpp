/*
 * Checks conversion between code points and encoded bytes at two levels: single code points
 * through UTFConverter, and whole texts through String. Python's codecs supply the expected bytes
 * for well-formed text, passed back as hex lines that unhex turns into bytes. Tables of cases pin
 * the results for malformed input, unknown types and short buffers, which the engine treats in its
 * own way.
 */
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include "support/Python.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using lang::String;
using lang::UTFConverter;
using namespace std::string_literals;

namespace {

// The order must match kPythonNames and the tuples of encodings in both Python scripts, because
// the tests use one index for all of them.
const int kTypes[] = {UTFConverter::UTF8, UTFConverter::UTF16BE, UTFConverter::UTF16LE,
                      UTFConverter::UTF32BE, UTFConverter::UTF32LE};
const char* const kPythonNames[] = {"utf-8", "utf-16-be", "utf-16-le", "utf-32-be", "utf-32-le"};

// Code points across every length boundary, lone surrogates included.
const int kCodePoints[] = {0,      0x41,   0x7F,   0x80,   0xE9,    0x7FF,   0x800,
                           0x20AC, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,  0xDFFF,  0xE000,
                           0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0xFFFFF, 0x10FFFF};

// Takes two digits at a time, so "e282ac" becomes the bytes E2 82 AC. An odd last digit is
// dropped, and an empty line gives an empty string.
std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

// Python's encoding of every code point in every encoding: line i*5+j is code
// point i in encoding j, as hex.
std::vector<std::string> referenceEncodings() {
  std::vector<std::string> args;
  for (int cp : kCodePoints)
    args.push_back(std::to_string(cp));
  // The "surrogatepass" handler is needed because Python otherwise refuses to encode the lone
  // surrogates in kCodePoints, and the script would stop at the first of them.
  std::vector<std::string> lines = support::pythonLines(
      "import sys\n"
      "for cp in sys.argv[1:]:\n"
      "  for e in (\"utf-8\", \"utf-16-be\", \"utf-16-le\", \"utf-32-be\", \"utf-32-le\"):\n"
      "    print(chr(int(cp)).encode(e, \"surrogatepass\").hex())\n",
      args);
  std::vector<std::string> out;
  for (const std::string& l : lines)
    out.push_back(unhex(l));
  return out;
}

struct DecodeResult {
  bool ok;
  int consumed;
  int codePoint;
};

DecodeResult decode(int type, const std::string& bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The -7 is neither a byte count nor a code point in these tests, so finding it afterwards shows
  // that decode left the output unwritten.
  DecodeResult r{false, -7, -7};
  r.ok = UTFConverter(type).decode(p, p + bytes.size(), &r.consumed, &r.codePoint);
  return r;
}

// The space must lie between 0 and 8, the size of buf. A written count left at -7 and one set to 0
// both give an empty string, so callers tell failure by ok.
std::string encode(int type, int cp, int space, bool* ok) {
  unsigned char buf[8] = {0};
  int written = -7;
  *ok = UTFConverter(type).encode(buf, buf + space, &written, cp);
  return std::string(reinterpret_cast<char*>(buf), written < 0 ? 0 : written);
}

} // namespace

TEST(UTFConverter, MatchesPythonForEveryEncoding) {
  std::vector<std::string> ref = referenceEncodings();
  const size_t n = sizeof kCodePoints / sizeof kCodePoints[0];
  ASSERT_EQ(n * 5, ref.size()) << "python3 gave no answer";
  for (size_t i = 0; i < n; ++i) {
    for (int j = 0; j < 5; ++j) {
      const std::string& want = ref[i * 5 + j];
      SCOPED_TRACE(std::string(kPythonNames[j]) + " " + std::to_string(kCodePoints[i]));
      bool ok = false;
      EXPECT_EQ(want, encode(kTypes[j], kCodePoints[i], 8, &ok));
      EXPECT_TRUE(ok);
      // One byte too little space fails and writes nothing.
      EXPECT_EQ("", encode(kTypes[j], kCodePoints[i], static_cast<int>(want.size()) - 1, &ok));
      EXPECT_FALSE(ok);

      // Lone surrogates in UTF-16 are not round trips: a high one wants a partner.
      bool highSurrogate = kCodePoints[i] >= 0xD800 && kCodePoints[i] <= 0xDBFF;
      // With the trailing text behind it, a high surrogate would take "XY" as its second unit and
      // consume 4 bytes instead of 2. UTF-8 and UTF-32 have no pairs, so they are still checked.
      if ((kTypes[j] == UTFConverter::UTF16BE || kTypes[j] == UTFConverter::UTF16LE) &&
          highSurrogate)
        continue;
      // The four extra bytes show that decode stops at the end of its own sequence and does not
      // count what follows.
      DecodeResult d = decode(kTypes[j], want + "XYZW");
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(static_cast<int>(want.size()), d.consumed);
      EXPECT_EQ(kCodePoints[i], d.codePoint);
    }
  }
}

// A failure still reports how far to move on: 1 for a bad or cut UTF-8 sequence, 2 for a high
// surrogate whose partner is cut, 0 when less than one unit is left or the type is unknown.
// Unchecked continuation bytes only lend their low six bits: C3 29 gives 0xC0 + 0x29 = 0xE9. The
// unpaired second unit 0x41 gives 0x2441 by the plain pair formula.
TEST(UTFConverter, DecodeFailures) {
  struct Case {
    int type;
    std::string bytes;
    bool ok;
    int consumed;
    int codePoint;  // -7: left unwritten
  } cases[] = {
      {UTFConverter::UTF8, "\xE2\x82\xAC"s, true, 3, 0x20AC},
      {UTFConverter::UTF8, "\xE2\x82"s, false, 1, -7},
      {UTFConverter::UTF8, "\x80"s, false, 1, -7},
      {UTFConverter::UTF8, "\xBF\x41"s, false, 1, -7},
      {UTFConverter::UTF8, "\xF8\x88\x80\x80\x80"s, false, 1, -7},
      {UTFConverter::UTF8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, false, 1, -7},
      {UTFConverter::UTF8, ""s, false, 0, -7},
      // Continuation bytes are not checked; overlong forms decode as they come.
      {UTFConverter::UTF8, "\xC3\x29"s, true, 2, 0xE9},
      {UTFConverter::UTF8, "\xC0\x80"s, true, 2, 0},
      {UTFConverter::UTF8, "\xF7\xBF\xBF\xBF"s, true, 4, 0x1FFFFF},
      {UTFConverter::UTF16LE, "\x3D\xD8\x00\xDE"s, true, 4, 0x1F600},
      {UTFConverter::UTF16BE, "\xD8\x3D\xDE\x00"s, true, 4, 0x1F600},
      {UTFConverter::UTF16LE, "\x3D\xD8\x41"s, false, 2, -7},
      {UTFConverter::UTF16LE, "\x41"s, false, 0, -7},
      {UTFConverter::UTF16LE, "\x00\xDC"s, true, 2, 0xDC00},
      // A high surrogate takes any second unit.
      {UTFConverter::UTF16BE, "\xD8\x00\x00\x41"s, true, 4, 0x10000 + 0x41 - 0xDC00},
      {UTFConverter::UTF32LE, "\x41\x00\x00"s, false, 0, -7},
      {UTFConverter::UTF32BE, "\x7F\xFF\xFF\xFF"s, true, 4, 0x7FFFFFFF},
      {UTFConverter::ASCII7, "\xE9"s, true, 1, 0xE9},
      {UTFConverter::ASCII7, ""s, false, 0, -7},
      {3, "A"s, false, 0, -7},
      {6, "AAAA"s, false, 0, -7},
      {0, "A"s, false, 0, -7},
      {9, "AAAA"s, false, 0, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + support::hexOf(c.bytes));
    DecodeResult d = decode(c.type, c.bytes);
    EXPECT_EQ(c.ok, d.ok);
    EXPECT_EQ(c.consumed, d.consumed);
    EXPECT_EQ(c.codePoint, d.codePoint);
  }
}

TEST(UTFConverter, EncodeLimits) {
  bool ok = false;
  // Encoding is stricter than decoding here: decode accepts the byte E9 as ASCII7, while encode
  // stops at 0x7F.
  EXPECT_EQ("", encode(UTFConverter::ASCII7, 0xE9, 8, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ("\x7F", encode(UTFConverter::ASCII7, 0x7F, 1, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("", encode(UTFConverter::UTF8, 0x20AC, 2, &ok));
  EXPECT_FALSE(ok);
  // Four UTF-8 bytes carry 3 + 6 + 6 + 6 = 21 bits, so 0x1FFFFF is the largest value that fits and
  // 0x200000 the first refused.
  EXPECT_EQ("\xF7\xBF\xBF\xBF", encode(UTFConverter::UTF8, 0x1FFFFF, 4, &ok));
  EXPECT_TRUE(ok);
  for (int cp : {0x200000, 0x7FFFFFFF, -1}) {
    EXPECT_EQ("", encode(UTFConverter::UTF8, cp, 8, &ok));
    EXPECT_FALSE(ok);
  }
  for (int type : {0, 3, 6, 9, -1}) {
    EXPECT_EQ("", encode(type, 0x41, 8, &ok));
    EXPECT_FALSE(ok);
  }
  // UTF-16 does no range test; UTF-32 stores any value.
  EXPECT_EQ(4u, encode(UTFConverter::UTF16LE, 0x110000, 8, &ok).size());
  EXPECT_EQ(std::string("\xFF\xFF\xFF\xFF", 4), encode(UTFConverter::UTF32BE, -1, 4, &ok));
}

TEST(StringConversion, DecodesEveryEncodingToUtf8) {
  // Text of code points of every UTF-8 length, encoded by Python.
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  // Sent as hex, so the bytes do not depend on how Python decodes its command line.
  std::vector<std::string> args{support::hexOf(text)};
  std::vector<std::string> lines = support::pythonLines(
      "import sys\n"
      "t = bytes.fromhex(sys.argv[1]).decode(\"utf-8\")\n"
      "for e in (\"utf-8\", \"utf-16-be\", \"utf-16-le\", \"utf-32-be\", \"utf-32-le\"):\n"
      "  print(t.encode(e).hex())\n",
      args);
  ASSERT_EQ(5u, lines.size()) << "python3 gave no answer";
  for (int j = 0; j < 5; ++j) {
    SCOPED_TRACE(kPythonNames[j]);
    std::string encoded = unhex(lines[j]);
    String s(encoded.data(), static_cast<int>(encoded.size()), UTFConverter(kTypes[j]));
    EXPECT_EQ(text, std::string(s.data(), s.length()));
    EXPECT_EQ('\0', s.data()[s.length()]);

    // And back out again.
    char buf[64];
    // The text has five code points, so the longest form, UTF-32, takes 20 bytes and fits buf.
    EXPECT_EQ(static_cast<int>(encoded.size()), s.getBytes(buf, sizeof buf, UTFConverter(kTypes[j])));
    EXPECT_EQ(encoded, std::string(buf, encoded.size()));
  }
}

// What cannot be decoded vanishes without a replacement character, and the text after it is kept.
// In the first case 80 goes, b stays, then the cut E2 82 goes, leaving "ab". Half a UTF-16 unit at
// the end is dropped too.
TEST(StringConversion, SkipsWhatDoesNotDecode) {
  struct Case {
    int type;
    std::string in;
    std::string out;
  } cases[] = {
      {UTFConverter::UTF8, "a\x80" "b\xE2\x82", "ab"},
      {UTFConverter::UTF8, "\xF8\x88\x80\x80\x80", ""},
      {UTFConverter::UTF16LE, std::string("A\0B\0C", 5), "AB"},
      {UTFConverter::UTF16LE, std::string("\x3D\xD8", 2), ""},
      // Code points past UTF-8's reach are dropped.
      {UTFConverter::UTF32LE, std::string("\x00\x00\x20\x00" "A\0\0\0", 8), "A"},
      {UTFConverter::ASCII7, "caf\xE9", "caf\xC3\xA9"},
      {3, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(support::hexOf(c.in));
    String s(c.in.data(), static_cast<int>(c.in.size()), UTFConverter(c.type));
    EXPECT_EQ(c.out, std::string(s.data(), s.length()));
    if (c.out.empty()) {
      EXPECT_EQ(15, s.capacity());
    }
  }
  // A null pointer with a positive length must give an empty string without being read; a negative
  // length is treated as empty as well.
  String none(nullptr, 10, UTFConverter(UTFConverter::UTF8));
  EXPECT_EQ(0, none.length());
  String negative("abc", -1, UTFConverter(UTFConverter::UTF8));
  EXPECT_EQ(0, negative.length());
}

TEST(StringConversion, FromChar16Text) {
  String s(u"Gr\u00FC\u00DFe \u20AC \U0001F600");
  // The literal is split after 9F because the e would otherwise be read as another hex digit of
  // the escape.
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", std::string(s.data(), s.length()));
  EXPECT_EQ(0, String(u"").length());
  EXPECT_EQ(0, String(static_cast<const char16_t*>(nullptr)).length());
}

// The return value is the full length needed, whatever the size given, so a result above size
// means the output was cut. The cut goes by bytes and may split a character: size 3 leaves only E2
// 82 of the euro sign.
TEST(StringConversion, GetBytesCountsAllButWritesOnlySizeBytes) {
  String s("a\xE2\x82\xAC" "b");  // 1 + 3 + 1 bytes of UTF-8
  UTFConverter utf8(UTFConverter::UTF8);
  char buf[8];
  struct Case {
    int size;
    std::string written;
  } cases[] = {{0, ""}, {1, "a"}, {3, "a\xE2\x82"}, {4, "a\xE2\x82\xAC"}, {5, "a\xE2\x82\xAC" "b"}};
  for (const Case& c : cases) {
    // The filler shows that the byte after the output stays untouched: no overrun, and no
    // terminating zero either.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(5, s.getBytes(buf, c.size, utf8));
    EXPECT_EQ(c.written, std::string(buf, c.written.size()));
    EXPECT_EQ('#', buf[c.written.size()]) << c.size;
  }
  // A null buffer is only counted for, even with a size of 100, so a caller can ask for the length
  // first.
  EXPECT_EQ(5, s.getBytes(nullptr, 100, utf8));
  // The euro sign does not fit one byte: dropped. The stray byte is skipped.
  String t("a\xE2\x82\xAC\x80" "b");
  EXPECT_EQ(2, t.getBytes(buf, sizeof buf, UTFConverter(UTFConverter::ASCII7)));
  EXPECT_EQ("ab", std::string(buf, 2));
  EXPECT_EQ(0, String().getBytes(buf, sizeof buf, utf8));
}
