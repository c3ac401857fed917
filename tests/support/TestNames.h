#ifndef SUPPORT_TESTNAMES_H
#define SUPPORT_TESTNAMES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace support {

// A parameterised test's name from a text of its case: letters and digits
// kept, anything else "_".
inline std::string testName(const char* text) {
  std::string name;
  for (const char* c = text; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// The name generator of cases that a text `what` describes.
struct NamedByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return testName(info.param.what);
  }
};

} // namespace support

#endif
