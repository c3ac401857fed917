#ifndef PF_VIDEOPLAYERIMPL_H
#define PF_VIDEOPLAYERIMPL_H

#include "lang/Object.h"

namespace pf {

// The platform side of pf::VideoPlayer: empty here.
class VideoPlayerImpl : public lang::Object {};

} // namespace pf

#endif
