/*
 * Passes capture calls on to AudioInputImpl, whose constructor throws for a format it cannot
 * record.
 */
#include "audio/common/AudioInput.h"

#include "audio/win32/AudioInputImpl.h"

namespace audio {

AudioInput::AudioInput(const AudioFormat& format) : impl_(new AudioInputImpl(format)) {}

AudioInput::~AudioInput() {}

bool AudioInput::start() { return impl_->start(); }

void AudioInput::stop() { impl_->stop(); }

} // namespace audio
