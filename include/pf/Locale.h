#ifndef PF_LOCALE_H
#define PF_LOCALE_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf {

class LocaleImpl;

// The user's preferred languages.
class Locale : public lang::Object {
public:
  Locale();
  ~Locale() override;

  // Language codes ("en_EN") in order of preference.
  lang::Array<lang::String> getLanguages() const;

private:
  lang::Ptr<LocaleImpl> impl_;
};

} // namespace pf

#endif
