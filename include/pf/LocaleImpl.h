#ifndef PF_LOCALEIMPL_H
#define PF_LOCALEIMPL_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

// The platform side of pf::Locale: one fixed language here.
class LocaleImpl : public lang::Object {
public:
  // Always the single entry "en_EN".
  lang::Array<lang::String> getLanguages() const;
};

} // namespace pf

#endif
