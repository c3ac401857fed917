/*
 * Turns key=value text into a sorted list of properties and answers typed lookups from it. parse
 * strips the comments into text_, then alternates skipSpace and parseLine and sorts at the end, as
 * the binary search in find requires. The getters fetch their value into scratch_, the buffer
 * parsing uses too, so each lookup overwrites the text of the one before.
 */
#include "io/PropertyParser.h"

#include "io/IOException.h"
#include "lang/Format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace io {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// ASCII letters to lower case; every other byte stays.
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool keyLess(const PropertyParser::Property& a, const PropertyParser::Property& b) {
  return a.key.compareTo(b.key) < 0;
}

} // namespace

PropertyParser::PropertyParser() : textLength_(0) {}

PropertyParser::~PropertyParser() {}

void PropertyParser::parse(const lang::String& text, const lang::String& name) {
  // Comments go up to their line break, which stays.
  const char* src = text.data();
  const int n = text.length();
  scratch_.clear();
  for (int i = 0; i < n;) {
    // The line break is kept so that the line numbers in messages still match the given text. A
    // "--" inside a value starts a comment as well: "a=1--2" gives "1".
    if (src[i] == '-' && i + 1 < n && src[i + 1] == '-') {
      while (i < n && src[i] != '\n')
        ++i;
      continue;
    }
    scratch_.add(src[i++]);
  }
  text_.assign(scratch_.data(), scratch_.size());
  textLength_ = text_.length();
  name_ = name;

  scratch_.clear();
  properties_.clear();
  int at = 0;
  int line = 1;
  for (;;) {
    at = skipSpace(at, &line);
    if (at >= textLength_)
      break;
    // A semicolon separates properties as a line break does, and extra ones are passed over:
    // "a=1;;b=2" gives two properties.
    if (text_[at] == ';') {
      ++at;
      continue;
    }
    at = parseLine(at, &line);
  }
  // Has to follow the last add, because find halves a sorted range. Repeated keys are not merged
  // here.
  std::sort(properties_.begin(), properties_.end(), keyLess);
}

int PropertyParser::skipSpace(int at, int* line) const {
  for (; at < textLength_ && isSpace(text_[at]); ++at)
    if (text_[at] == '\n')
      ++*line;
  return at;
}

int PropertyParser::parseLine(int at, int* line) {
  scratch_.clear();
  at = skipSpace(at, line);
  // Kept for the message, because the skip before the '=' may pass line breaks and move line on.
  const int keyLine = *line;
  at = readKey(at);
  const int keyLength = scratch_.size();
  // scratch_ holds the key, a 0 and the value in one run. For "Size = 10" the key takes 0 to 3,
  // the 0 is at 4 and the value starts at 5. The 0 also ends the key for the message below.
  scratch_.add(0);
  at = skipSpace(at, line);
  if (at >= textLength_ || text_[at] != '=')
    throwIOException(IOException(
        lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
                     scratch_.data(), keyLine, name_, text_)));
  // Line breaks count as white space, so a value may stand on the line after its '='.
  at = skipSpace(at + 1, line);
  const int valueBegin = scratch_.size();
  at = readValue(at);
  int valueEnd = scratch_.size();
  // Drops white space at the end, including the '\r' of a Windows line end. The bound at
  // valueBegin keeps an empty value from eating into the key.
  while (valueEnd > valueBegin && isSpace(scratch_[valueEnd - 1]))
    --valueEnd;
  scratch_.resize(valueEnd);

  Property property;
  property.key.assign(scratch_.data(), keyLength);
  property.value.assign(scratch_.data() + valueBegin, valueEnd - valueBegin);
  properties_.add(property);
  return at;
}

int PropertyParser::readKey(int at) {
  // Keys are stored in lower case, while find does not convert the key it is asked for.
  for (; at < textLength_ && !isSpace(text_[at]) && text_[at] != '='; ++at)
    scratch_.add(lowerCase(text_[at]));
  return at;
}

int PropertyParser::readValue(int at) {
  // The line break or semicolon that ends the value is not consumed; the loop in parse handles it
  // and counts the line.
  for (; at < textLength_ && text_[at] != '\n' && text_[at] != ';'; ++at)
    scratch_.add(text_[at]);
  return at;
}

// Copies the value with its closing 0 into out, or returns false and leaves out alone when the key
// is null or not listed.
bool PropertyParser::find(const char* key, lang::Array<char>& out) const {
  if (!key)
    return false;
  const int keyLength = static_cast<int>(std::strlen(key));
  int low = 0;
  int high = properties_.size();
  // Narrows to the first property whose key is not below the one sought. When all are below, low
  // ends at the size, so that is tested before the element is read.
  while (low < high) {
    int mid = low + (high - low) / 2;
    if (properties_[mid].key.compareTo(key, keyLength) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == properties_.size() || properties_[low].key.compareTo(key, keyLength) != 0)
    return false;
  const lang::String& value = properties_[low].value;
  out.resize(value.length() + 1);
  std::memcpy(out.data(), value.c_str(), static_cast<size_t>(value.length()) + 1);
  return true;
}

// missingMessage is a format that gets the key as {0} and the name of the property set as {1}.
void PropertyParser::findValue(const char* key, const char* missingMessage) {
  if (!find(key, scratch_))
    throwIOException(IOException(lang::Format(missingMessage, key, name_)));
}

// The whole value must equal one of the words once in lower case: "YES" is true, while "on" or an
// empty value throws.
bool PropertyParser::getBoolean(const char* key) {
  static const char* const kTrue[] = {"enabled", "true", "1", "yes"};
  static const char* const kFalse[] = {"disabled", "false", "0", "no"};
  findValue(key, "Failed to parse boolean, no key {0} in \"{1}\"");
  for (char& c : scratch_)
    c = lowerCase(c);
  for (const char* word : kTrue)
    if (std::strcmp(scratch_.data(), word) == 0)
      return true;
  for (const char* word : kFalse)
    if (std::strcmp(scratch_.data(), word) == 0)
      return false;
  throwIOException(IOException(lang::Format("Failed to parse boolean {0} from \"{1}\"", key, name_)));
}

// A missing key and a value that doesn't convert both throw; failMessage lets getInteger and
// getNumber word the second case.
double PropertyParser::readNumber(const char* key, const char* failMessage) {
  findValue(key, "Failed to parse number, no key {0} in \"{1}\"");
  int error = 0;
  double value = lang::stringToDouble(scratch_.data(), nullptr, &error);
  if (error != 0)
    throwIOException(IOException(lang::Format(failMessage, key, name_)));
  return value;
}

int PropertyParser::getInteger(const char* key) {
  const char* const kFailed = "Failed to parse integer {0} from \"{1}\"";
  double value = readNumber(key, kFailed);
  // Out of range (infinities included) cannot be cut to an int.
  if (!(value >= -2147483648.0 && value < 2147483648.0))
    throwIOException(IOException(lang::Format(kFailed, key, name_)));
  // The range check has to come first, as converting a double outside int's range is undefined;
  // NaN fails its comparisons and is refused there too. Then 3.0 passes, while 3.5 is cut to 3,
  // differs from the value and throws.
  int whole = static_cast<int>(value);
  if (static_cast<double>(whole) != value)
    throwIOException(IOException(lang::Format(
        "Failed to parse integer {0} from \"{1}\" (number is not integer)", key, name_)));
  return whole;
}

float PropertyParser::getNumber(const char* key) {
  // The number is parsed as a double and rounded to a float here, so digits beyond float precision
  // are lost.
  return static_cast<float>(readNumber(key, "Failed to parse number {0} from \"{1}\""));
}

} // namespace io
