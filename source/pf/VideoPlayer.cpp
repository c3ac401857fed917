/*
 * Creates a VideoPlayerImpl for each VideoPlayer and does nothing else.
 */
#include "pf/VideoPlayer.h"

#include "pf/VideoPlayerImpl.h"

namespace pf {

VideoPlayer::VideoPlayer() : impl_(new VideoPlayerImpl) {}

VideoPlayer::~VideoPlayer() {}

} // namespace pf
