/*
 * Creates a LocaleImpl for each Locale and passes language queries on.
 */
#include "pf/Locale.h"

#include "pf/LocaleImpl.h"

namespace pf {

Locale::Locale() : impl_(new LocaleImpl) {}

Locale::~Locale() {}

lang::Array<lang::String> Locale::getLanguages() const { return impl_->getLanguages(); }

} // namespace pf
