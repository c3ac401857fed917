#ifndef PF_VIDEOPLAYEROBSERVER_H
#define PF_VIDEOPLAYEROBSERVER_H

namespace pf {

// Told when a video has ended.
class VideoPlayerObserver {
public:
  virtual void videoFinished() = 0;

protected:
  ~VideoPlayerObserver() {}
};

} // namespace pf

#endif
