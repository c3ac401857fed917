/*
 * Passes playback calls on to AudioOutputImpl. Calls about the device go to the implementation
 * itself, while those about clips, voices and tracks go to its mixer. A clip can be played only
 * between start and stop, since the mixer refuses voices while it is not running.
 */
#include "audio/common/AudioOutput.h"

#include "audio/win32/AudioOutputImpl.h"

namespace audio {

AudioOutput::AudioOutput(const AudioFormat& format) : impl_(new AudioOutputImpl(format)) {}

AudioOutput::~AudioOutput() {}

bool AudioOutput::start() { return impl_->start(); }

// Halts the device but keeps the voices, unlike stopAll, which ends them.
void AudioOutput::stop() { impl_->stop(); }

bool AudioOutput::isRunning() const { return impl_->isRunning(); }

int AudioOutput::play(AudioClip* clip, float volume, bool loop, int track) {
  return impl_->mixer().play(clip, volume, loop, track);
}

void AudioOutput::stop(AudioClip* clip) { impl_->mixer().stop(clip); }

void AudioOutput::stopAll() { impl_->mixer().stopAll(); }

bool AudioOutput::isPlaying(AudioClip* clip) const { return impl_->mixer().isPlaying(clip); }

bool AudioOutput::isPlaying(int voiceId) const { return impl_->mixer().isPlaying(voiceId); }

void AudioOutput::setVolume(int voiceId, float volume) { impl_->mixer().setVolume(voiceId, volume); }

// Each track is counted under its own hold of the mixer's lock, so the sum is not one snapshot
// while other threads play or stop clips.
int AudioOutput::voiceCount() const {
  int count = 0;
  for (int track = 0; track < AudioMixer::TRACKS; ++track)
    count += impl_->mixer().getTrackVoiceCount(track);
  return count;
}

void AudioOutput::setTrackVolume(float volume, int track) {
  impl_->mixer().setTrackVolume(volume, track);
}

float AudioOutput::getTrackVolume(int track) const { return impl_->mixer().getTrackVolume(track); }

void AudioOutput::setTrackMaxVoices(int track, int maximum) {
  impl_->mixer().setTrackMaxVoices(track, maximum);
}

// Acts on the device buffer, after mixing, and so leaves track and voice volumes as they are.
void AudioOutput::setMasterVolume(float volume) { impl_->setMasterVolume(volume); }

float AudioOutput::getMasterVolume() const { return impl_->getMasterVolume(); }

} // namespace audio
