/*
 * Raises the given exception by value and does not return.
 */
#include "gr/GraphicsException.h"

namespace gr {

void throwGraphicsException(GraphicsException e) { throw e; }

} // namespace gr
