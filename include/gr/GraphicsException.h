/*
 * Gives rendering failures their own type, which handlers can also catch as lang::Exception.
 */
#ifndef GR_GRAPHICSEXCEPTION_H
#define GR_GRAPHICSEXCEPTION_H

#include "lang/Exception.h"

namespace gr {

// A rendering-context failure.
class GraphicsException : public lang::Exception {
public:
  // Not explicit, so throwGraphicsException also accepts a lang::Format directly.
  GraphicsException(const lang::Format& message) : lang::Exception(message) {}
};

[[noreturn]] void throwGraphicsException(GraphicsException e);

} // namespace gr

#endif
