#include "physics/RollingSounds.h"

#include "audio/common/AudioOutput.h"
#include "game/Resources.h"

namespace {

const char* const CLIPS[3] = {"wood_rolling", "rock_rolling", "light_rolling"};

} // namespace

RollingSounds::RollingSounds(game::Resources* resources) : resources_(resources) {
  voices_[0] = voices_[1] = voices_[2] = -1;
}

void RollingSounds::update(const float amounts[4]) {
  audio::AudioOutput* output = resources_ ? resources_->audioOutput() : nullptr;
  if (!output)
    return;
  for (int i = 0; i < 3; ++i) {
    const float r = amounts[i + 1];
    const lang::String clip(CLIPS[i]);
    if (r > 0.f) {
      audio::AudioClip* playing = resources_->getAudioClip(clip);
      if (playing && output->isPlaying(playing))
        output->setVolume(voices_[i], r);
      else
        voices_[i] = resources_->playAudio(clip, r, true, TRACK);
    } else {
      resources_->stopAudio(clip);
    }
  }
}

void RollingSounds::stop() {
  const float silent[4] = {0.f, 0.f, 0.f, 0.f};
  update(silent);
}

void RollingSounds::forget() {
  stop();
  voices_[0] = voices_[1] = voices_[2] = -1;
}
