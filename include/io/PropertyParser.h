#ifndef IO_PROPERTYPARSER_H
#define IO_PROPERTYPARSER_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io {

// A property set: text of "key = value" pairs, one a line or separated by
// ';', with "--" comments running to the end of their line. Keys are
// lower-cased (ASCII letters only); values keep their case and lose trailing
// white space. Look-ups are halving searches over the pairs sorted by key.
// Failures throw io::IOException naming the key and the set.
class PropertyParser : public lang::Object {
public:
  struct Property {
    lang::String key;
    lang::String value;
  };

  PropertyParser();
  ~PropertyParser() override;

  // Replaces the set by the pairs of text; name names the set in messages.
  // A pair without '=' throws, leaving the pairs before it, unsorted.
  void parse(const lang::String& text, const lang::String& name);

  // When key (lower case) is in the set, stores its value with a terminating
  // 0 in out and returns true; otherwise leaves out alone and returns false.
  bool find(const char* key, lang::Array<char>& out) const;

  // enabled/true/1/yes or disabled/false/0/no, in any letter case.
  bool getBoolean(const char* key);
  // A whole number within the 32-bit range.
  int getInteger(const char* key);
  // The number at the start of the value (0 when it starts with none).
  float getNumber(const char* key);

  // The comment-stripped text of the last parse.
  const lang::String& text() const { return text_; }
  const lang::String& name() const { return name_; }
  // The pairs, sorted by key after a successful parse.
  const lang::Array<Property>& properties() const { return properties_; }

private:
  int parseLine(int at, int* line);
  int readKey(int at);
  int readValue(int at);
  int skipSpace(int at, int* line) const;
  // The value of key in scratch_, or the message for a missing key.
  void findValue(const char* key, const char* missingMessage);
  double readNumber(const char* key, const char* failMessage);

  lang::String text_;
  int textLength_;
  lang::String name_;
  lang::Array<char> scratch_;
  lang::Array<Property> properties_;
};

} // namespace io

#endif
