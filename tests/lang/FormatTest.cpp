/*
 * The tests build Format objects from a pattern and at most four arguments, and compare the
 * resulting text with fixed strings or with Python's output. Most of them go through formatted(),
 * which runs the buffer and the String form of format() on one object, so a single table row
 * checks both. Patterns are not rejected on construction: a malformed placeholder throws once
 * format() runs, and the error tests build their objects outside the try block accordingly.
 */
#include "lang/Format.h"
#include "lang/FormatException.h"
#include "support/Python.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using lang::Format;
using lang::FormatArg;
using lang::String;

namespace {

// Turns a list into the matching constructor call, because the number of arguments decides which
// placeholder indexes are valid. A list longer than four loses everything after the fourth.
Format makeFormat(const String& pattern, const std::vector<FormatArg>& a) {
  switch (a.size()) {
  case 0: return Format(pattern);
  case 1: return Format(pattern, a[0]);
  case 2: return Format(pattern, a[0], a[1]);
  case 3: return Format(pattern, a[0], a[1], a[2]);
  default: return Format(pattern, a[0], a[1], a[2], a[3]);
  }
}

// The text through both entry points, which must agree; checks the count too.
std::string formatted(const Format& f) {
  // Must hold the whole text: a cut result would be shorter than the returned count and fail the
  // check below. The count includes the terminator, so "bab" needs 4. Text with an embedded zero
  // cannot be checked here either, since reading the buffer stops at the zero.
  char buffer[2048];
  int needed = f.format(buffer, sizeof buffer);
  std::string text(buffer);
  EXPECT_EQ(needed, static_cast<int>(text.size()) + 1) << f.pattern().c_str();
  String s;
  f.format(s);
  EXPECT_EQ(std::string(s.c_str(), s.length()), text) << f.pattern().c_str();
  return text;
}

// One pattern, its arguments and the exact text. An empty args list means no argument at all,
// unlike a list holding one FormatArg(), which is a valid argument that formats as nothing.
struct Case {
  const char* pattern;
  std::vector<FormatArg> args;
  const char* expected;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Expected number texts are Python's '%' operator applied to the printf
// template that the placeholder spec selects ('%g' % 1234567, '%x' % (-1 & 0xffffffff), ...).
const Case kCases[] = {
    // Placement and escapes.
    {"Failed to open {0}", {"data/a.png"}, "Failed to open data/a.png"},
    {"Failed to read {1} bytes from {0}", {"level.lua", 4096}, "Failed to read 4096 bytes from level.lua"},
    {"{1}{0}{1}", {"a", "b"}, "bab"},
    {"{3}-{2}-{1}-{0}", {"w", "x", "y", "z"}, "z-y-x-w"},
    {"[{0}]", {FormatArg()}, "[]"},
    {"{12}", {"a", "b"}, "b"}, // one digit is the index; "2" is its spec
    {"no placeholders", {}, "no placeholders"},
    {"", {}, ""},
    {"\\{0}", {"x"}, "{0}"},
    {"\\{0} {0}", {"x"}, "{0} x"},
    {"a\\\\b", {}, "a\\b"},
    {"\\\\{0}", {"x"}, "\\x"},
    {"\\a\\", {}, "a"},
    {"{", {}, "{"},
    {"ab{", {"x"}, "ab{"},
    {"a}b", {}, "a}b"},
    {"}{0}}", {"x"}, "}x}"},
    {"{0,x}", {"text"}, "text"}, // strings ignore their placeholder spec
    // %g without a spec.
    {"{0}", {3}, "3"},
    {"{0}", {0.5}, "0.5"},
    {"{0}", {1234567}, "1.23457e+06"},
    {"{0}", {3.0}, "3"},
    {"{0}", {-0.0}, "-0"},
    {"{0}", {1e-5}, "1e-05"},
    {"{0}", {1e100}, "1e+100"},
    {"{0}", {123456.5}, "123456"},
    {"{0}", {0.1 + 0.2}, "0.3"},
    {"{0}", {-Inf}, "-inf"},
    {"{0,foo}", {3.5}, "3.5"}, // unknown spec letters are ignored
    {"{0,.}", {3.5}, "3.5"},
    // Integer conversions truncate toward zero.
    {"0x{0,x}", {255}, "0xff"},
    {"{0,x}", {-1}, "ffffffff"},
    {"{0,x}", {10.9}, "a"},
    {"{0,x}", {-10.9}, "fffffff6"},
    {"{0,X}", {255}, "FF"},
    {"{0,d}", {-3.7}, "-3"},
    {"{0,i}", {42.9}, "42"},
    {"{0,d}", {2147483647.9}, "2147483647"},
    {"{0,d}", {-2147483648.5}, "-2147483648"},
    {"{0,00.0x}", {255}, "ff"}, // the letter ends the placeholder spec, ignoring what came before
    {"{0,x00}", {255}, "ff"},
    // Outside the 32-bit range, and NaN: the x86 conversion's INT_MIN.
    {"{0,x}", {4294967296.0}, "80000000"},
    {"{0,d}", {1e10}, "-2147483648"},
    {"{0,d}", {-1e10}, "-2147483648"},
    {"{0,x}", {NaN}, "80000000"},
    {"{0,d}", {Inf}, "-2147483648"},
    // Fixed notation.
    {"{0,.00}", {2}, "2.00"},
    {"{0,#}", {2.6}, "3"},
    {"{0,00.0}", {3.14}, "3.1"},
    {"{0,00000.0}", {3.14159}, "003.1"},
    {"{0,00000.0}", {-3.14159}, "-03.1"},
    {"{0,0}", {2.5}, "2"},
    {"{0,0}", {3.5}, "4"},
    {"{0,##.#}", {3.14159}, "3.1"},
    {"{0,.000}", {-0.0005}, "-0.001"},
    {"{0,.00}", {1e15 / 3}, "333333333333333.31"},
    {"{0,,0}", {2.5}, "2"}, // a second ',' only sets the unused grouping flag
    // A fixed text longer than 31 bytes is cut to 31.
    {"{0,.0000000000000000000000000000000000000000}", {1.0}, "1.00000000000000000000000000000"},
    {"{0,#}", {1e300}, "1000000000000000052504760255204"},
    {"<{0,.00}>", {-1e300}, "<-100000000000000005250476025520>"},
};

// In a fixed spec, the zeros before the point give the minimum width of the whole text, not of its
// integer part. "00000.0" has five of them and one decimal, so 3.14159 becomes "003.1", five
// characters with the point included, and a minus sign takes one of the five: "-03.1".
TEST(FormatTest, CasesFormatAsExpected) {
  for (const Case& c : kCases)
    EXPECT_EQ(formatted(makeFormat(c.pattern, c.args)), c.expected) << "pattern " << c.pattern;
}

TEST(FormatTest, HugeSpecCountsStayBoundedAndCutLikeTheWholeText) {
  // Whether the first 31 bytes are padding or digits depends on width against text length. With
  // 1450 decimals, 1.5 is 1 + 1 + 1450 = 1452 characters. A width of 1460 therefore adds 8 leading
  // zeros, 1500 adds 48 and fills the whole cut, and 1450 adds none.
  struct Huge {
    std::string spec;
    double value;
    const char* expected; // Python: ('%0<w>.<d>f' % value)[:31]
  } cases[] = {
      {std::string(100, '0'), 3.0, "0000000000000000000000000000000"},
      {std::string(5000, '0') + "." + std::string(3000, '0'), 3.0, "0000000000000000000000000000000"},
      {std::string(3000, '0') + "." + std::string(3000, '0'), 3.0, "3.00000000000000000000000000000"},
      {std::string(1200, '0') + "." + std::string(1200, '0'), 1e300, "1000000000000000052504760255204"},
      {std::string(1500, '0') + "." + std::string(1450, '0'), 1.5, "0000000000000000000000000000000"},
      {std::string(1460, '0') + "." + std::string(1450, '0'), 1.5, "000000001.500000000000000000000"},
      {std::string(1450, '0') + "." + std::string(1450, '0'), 1.5, "1.50000000000000000000000000000"},
      {"." + std::string(100000, '#'), 5e-324, "0.00000000000000000000000000000"},
  };
  for (const Huge& h : cases) {
    std::string pattern = "{0," + h.spec + "}";
    EXPECT_EQ(formatted(Format(pattern.c_str(), h.value)), h.expected) << h.spec.size();
  }
}

TEST(FormatTest, BufferIsCutTerminatedAndNeverWrittenPastSize) {
  const Format formats[] = {
      Format("Failed to open {0}", "data/a.png"),
      Format("\\{x} {0,x} and {1,00.00} {2}", 48879, 3.14159, FormatArg()),
  };
  for (const Format& f : formats) {
    std::string whole = formatted(f);
    // Covers no room at all, every cut, the exact fit and one spare byte. The first message has 25
    // bytes, so the sizes run from 0 to 27 and 26 is the exact fit.
    for (int size = 0; size <= static_cast<int>(whole.size()) + 2; ++size) {
      char buffer[64];
      // '#' occurs in neither message, so a changed byte past the given size is recognisable.
      std::fill(buffer, buffer + sizeof buffer, '#');
      // The count is for the whole text even when the text is cut, so a caller can learn the size
      // it needs. Size 0 is the exception and gives 1.
      EXPECT_EQ(f.format(buffer, size), size > 0 ? static_cast<int>(whole.size()) + 1 : 1);
      if (size > 0) {
        // One byte of the size goes to the terminator. substr stops at the end of the text, so
        // this also holds for sizes larger than needed.
        std::string kept = whole.substr(0, static_cast<size_t>(size - 1));
        EXPECT_EQ(std::string(buffer), kept) << "size " << size;
      }
      for (int i = size; i < static_cast<int>(sizeof buffer); ++i)
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " written with size " << size;
    }
  }
}

TEST(FormatTest, EightByteBufferHoldsSevenBytesOfTheMessage) {
  char buffer[8];
  EXPECT_EQ(Format("Failed to open {0}", "data/a.png").format(buffer, sizeof buffer), 26);
  EXPECT_STREQ(buffer, "Failed ");
}

TEST(FormatTest, ZeroSizeWritesNothingAndReturnsOne) {
  char c = '#';
  EXPECT_EQ(Format("{0}", "x").format(&c, 0), 1);
  // A negative size behaves like 0, and the null buffer must not be touched.
  EXPECT_EQ(Format("{0}", "x").format(nullptr, -5), 1);
  EXPECT_EQ(c, '#');
}

TEST(FormatTest, LongMessagesComeOutWholeInAString) {
  // The lengths are those of the whole message, brackets included, and step across 512 bytes: 511
  // plus its terminator just fills such a block.
  for (int length : {509, 510, 511, 512, 600, 5000}) {
    std::string arg(static_cast<size_t>(length - 2), 'a');
    // A different last byte makes a loss or repeat near the end of the argument visible.
    arg.back() = 'z';
    String s;
    Format("<{0}>", arg.c_str()).format(s);
    EXPECT_EQ(std::string(s.c_str(), s.length()), "<" + arg + ">") << length;
  }
}

TEST(FormatTest, EmbeddedZeroEndsTheStringText) {
  String arg;
  // The length is passed explicitly because a plain C string would end at the zero.
  arg.assign("x\0y", 3);
  Format f("a{0}b", arg);
  char buffer[16];
  // Five bytes, 'a', 'x', zero, 'y' and 'b', plus the terminator. The buffer keeps what follows
  // the zero, while the String result below ends at it.
  EXPECT_EQ(f.format(buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 5), std::string("ax\0yb", 5));
  EXPECT_TRUE(f.format() == "ax");
}

TEST(FormatTest, CopiesCarryPatternAndArguments) {
  Format a("{0}:{1}", "x", 2);
  Format b = a;
  // Overwriting the source shows that b does not depend on a for its pattern or arguments.
  a = Format("other");
  EXPECT_EQ(b.argCount(), 2);
  EXPECT_TRUE(b.format() == "x:2");
  // Asking for an argument past the count gives an empty one instead of failing.
  EXPECT_EQ(b.arg(2).type, FormatArg::TYPE_NONE);
}

TEST(FormatTest, SpecParsing) {
  // Before the point only '0' counts, so "00#" gives 2 zeros. After it '0' and '#' both count as
  // decimals. The ',' sets grouping, and the unknown 'q' leaves the conversion at 0.
  FormatArg::Spec s = FormatArg::parseSpec("00#.0#,q", 8);
  EXPECT_EQ(s.conversion, 0);
  EXPECT_EQ(s.zeros, 2);
  EXPECT_EQ(s.decimals, 2);
  EXPECT_TRUE(s.point);
  EXPECT_TRUE(s.fixed);
  EXPECT_TRUE(s.grouping);
  // A lone '#' still selects fixed notation, which is why {0,#} prints 2.6 as "3" and not in the
  // %g form.
  s = FormatArg::parseSpec("#", 1);
  EXPECT_TRUE(s.fixed);
  EXPECT_EQ(s.zeros, 0);
  s = FormatArg::parseSpec(".0X", 3);
  EXPECT_EQ(s.conversion, 'X');
}

// Every spec against Python's printf-style formatting over values of all
// magnitudes: the 32-bit truncation first for the integer conversions, the
// text cut to 31 bytes.
TEST(FormatTest, NumbersMatchPythonPrintf) {
  // The first column is pasted directly after "{0", so it brings its own comma. The second is the
  // template Python applies to the same value.
  const char* specs[][2] = {
      {"", "%g"},          {",x", "%x"},          {",X", "%X"},        {",d", "%d"},
      {",i", "%i"},        {",.00", "%.2f"},      {",#", "%.0f"},      {",00.0", "%02.1f"},
      {",000000.000", "%06.3f"}, {",.##########", "%.10f"}, {",0", "%01.0f"},
  };
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 3.14159, 255.0, -1.0, 1e-7,
                                123456.0, 1234567.0, 2147483647.0, 2147483648.0, -2147483648.0,
                                -2147483649.0, 4294967295.0, 1e15, 1e22, 1.7976931348623157e308,
                                5e-324, 0.1, 2.0 / 3.0, -1e-300};
  // A fixed seed and wrapping unsigned arithmetic give the same values on every run, so a failure
  // can be repeated.
  unsigned seed = 12345;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The upper 24 bits of the seed divided by 2^24 lie in [0, 1), so the mantissa lies in [-0.5,
    // 0.5). The exponent below runs from -40 to 79, which reaches both tiny fractions and values
    // far outside 32 bits.
    double mantissa = static_cast<double>(seed >> 8) / (1 << 24) - 0.5;
    values.push_back(std::ldexp(mantissa, static_cast<int>(seed % 120) - 40));
  }
  std::vector<std::string> args;
  std::vector<std::string> ours;
  for (const auto& spec : specs) {
    for (double v : values) {
      char repr[40];
      // 17 significant digits are enough for Python to read back exactly the same double.
      std::snprintf(repr, sizeof repr, "%.17g", v);
      // Template and value alternate, as the script's two slices and the failure message's 2 * i
      // expect.
      args.push_back(spec[1]);
      args.push_back(repr);
      std::string pattern = std::string("{0") + spec[0] + "}";
      ours.push_back(formatted(Format(pattern.c_str(), v)));
    }
  }
  // One Python run handles all 11 * 84 = 924 pairs. The bounds are exclusive because truncation
  // comes first: -2147483648.5 still fits as -2147483648. Anything outside becomes -2**31, so
  // 4294967295 gives "-2147483648" for %d and "80000000" for %x.
  std::vector<std::string> lines = support::pythonLines(
      "import sys\n"
      "a = sys.argv[1:]\n"
      "for t, r in zip(a[0::2], a[1::2]):\n"
      "  v = float(r)\n"
      "  if t[-1] in \"xXdi\":\n"
      "    n = int(v) if -2147483649.0 < v < 2147483648.0 else -2**31\n"
      "    v = n & 0xffffffff if t[-1] in \"xX\" else n\n"
      "  print((t % v)[:31])\n",
      args);
  // Stops the test before the loop below could index past a short or empty reply.
  ASSERT_EQ(lines.size(), ours.size()) << "python3 could not run the reference";
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], lines[i]) << args[2 * i] << " of " << args[2 * i + 1];
}

struct ErrorCase {
  const char* pattern;
  int argCount;
  const char* message;
};

// Positions are byte offsets from 0 and point just past the opening brace: in "ab {x" the brace is
// at 3, so 4 is reported. That row also fixes the order of checks, since the missing '}' is
// reported although 'x' is no digit.
const ErrorCase kErrors[] = {
    {"{0", 1, "Failed to format \"{0\", '}' not found after 1"},
    {"ab {x", 1, "Failed to format \"ab {x\", '}' not found after 4"},
    {"{}", 1, "Failed to format \"{}\", argument index not found at 1"},
    {"x {0} {}", 1, "Failed to format \"x {0} {}\", argument index not found at 7"},
    {"{a}", 1, "Failed to format \"{a}\", digit expected at 1"},
    {"{ 0}", 1, "Failed to format \"{ 0}\", digit expected at 1"},
    {"{\xC3\xA9}", 1, "Failed to format \"{\xC3\xA9}\", digit expected at 1"},
    {"{1}", 1, "Failed to format \"{1}\", invalid argument index at 1"},
    {"ok {0} {9}", 4, "Failed to format \"ok {0} {9}\", invalid argument index at 8"},
    {"{0}", 0, "Failed to format \"{0}\", invalid argument index at 1"},
};

TEST(FormatTest, MalformedPlaceholdersThrowWithPatternAndPosition) {
  for (const ErrorCase& e : kErrors) {
    std::vector<FormatArg> args(static_cast<size_t>(e.argCount), FormatArg("arg"));
    Format f = makeFormat(e.pattern, args);
    char buffer[64];
    try {
      f.format(buffer, sizeof buffer);
      ADD_FAILURE() << "no exception for " << e.pattern;
    } catch (const lang::FormatException& x) {
      EXPECT_TRUE(x.getMessageText() == e.message) << x.getMessageText().c_str();
      // The pattern travels as an argument of the message, so its own braces are not parsed again
      // as placeholders.
      EXPECT_TRUE(x.getMessage().arg(0).text == e.pattern);
    }
    String s;
    EXPECT_THROW(f.format(s), lang::FormatException) << e.pattern;
  }
}

} // namespace
