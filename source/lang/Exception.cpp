/*
 * Raises exceptions from plain functions; throwException throws its by-value parameter, so a
 * derived object arrives as a plain Exception.
 */
#include "lang/Exception.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"

namespace lang {

void throwException(Exception e) { throw e; }

void throwFormatException(FormatException e) { throw e; }

void throwOutOfMemory() { throw OutOfMemoryException(); }

} // namespace lang
