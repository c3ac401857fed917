#ifndef PF_VIDEOPLAYER_H
#define PF_VIDEOPLAYER_H

#include "lang/Object.h"
#include "lang/Ptr.h"

namespace pf {

class VideoPlayerImpl;

// Video playback. This platform plays nothing, so no observer is ever told
// of an ending.
class VideoPlayer : public lang::Object {
public:
  VideoPlayer();
  ~VideoPlayer() override;

private:
  lang::Ptr<VideoPlayerImpl> impl_;
};

} // namespace pf

#endif
