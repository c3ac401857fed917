/*
 * Reports a fixed language list whose one entry is en_EN.
 */
#include "pf/LocaleImpl.h"

namespace pf {

lang::Array<lang::String> LocaleImpl::getLanguages() const {
  lang::Array<lang::String> languages;
  languages.add("en_EN");
  return languages;
}

} // namespace pf
