// lang::Double::parse: the float result, the stop position, and an error code
// that is either stored or thrown as lang::FormatException.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lang/Double.h"
#include "lang/FormatException.h"
#include "support/LogCapture.h"

using lang::Double;

TEST(DoubleParse, ValuesEndsAndErrorCodes) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    float value;
    int stop;  // offset of *end; -1: not checked
    int error;
  } cases[] = {
      {"  -12.5", -12.5f, 7, 0},
      {"2.5E-1 rest", .25f, 6, 0},
      {"7d2", 700.f, 3, 0},
      {"0.1", .1f, 3, 0},  // the double rounded once more, to float
      {"16777217", 16777216.f, 8, 0},
      {"1e39", inf, 4, 0},
      {"-1e39", -inf, 5, 0},
      {"abc", 0.f, -1, 0},
      {"", 0.f, -1, 0},
      {".x", 0.f, -1, 623},
      {"1ez", 0.f, -1, 648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* end = nullptr;
    int error = -1;
    float v = Double::parse(c.text, &end, &error);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(error, c.error);
    if (c.stop >= 0) {
      EXPECT_EQ(end, c.text + c.stop);
    }
  }
}

TEST(DoubleParse, WithoutErrorLocationAFailureThrows) {
  support::LogCapture log;
  for (const char* text : {".x", "  1e+q"}) {
    SCOPED_TRACE(text);
    try {
      Double::parse(text);
      ADD_FAILURE() << "no exception";
    } catch (const lang::FormatException& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()),
                std::string("Double::parse(") + text + ") failed");
    }
  }
  // Only a non-zero code throws: no number at all reads as 0.
  EXPECT_EQ(Double::parse("abc"), 0.f);
  const char* end = nullptr;
  EXPECT_EQ(Double::parse(" 3.5x", &end), 3.5f);
  EXPECT_STREQ(end, "x");
}
