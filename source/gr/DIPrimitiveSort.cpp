#include "gr/DIPrimitive.h"

namespace gr {

// Triangle depth sorting is not built yet: every mode keeps the stored order.
void DIPrimitive::sortTriangles(int, lang::Array<char>&, const math::float4&, const math::float4x4&,
                                const lang::Array<math::float4x4>&) {}

} // namespace gr
