/*
 * Starts, adjusts or stops one looping clip per material from the amounts given to update; stop
 * and forget reach the same code with zero amounts. voices_ keeps what playAudio returned, for
 * later volume changes.
 */
#include "physics/RollingSounds.h"

#include "audio/common/AudioOutput.h"
#include "game/Resources.h"
#include "res/RegistrySource.h"

namespace {

const char* const CLIPS[3] = {"wood_rolling", "rock_rolling", "light_rolling"};

} // namespace

RollingSounds::RollingSounds(const RegistrySource* registry) : registry_(registry) {
  voices_[0] = voices_[1] = voices_[2] = -1;
}

void RollingSounds::update(const float amounts[4]) {
  game::Resources* resources = resourcesOf(registry_);
  audio::AudioOutput* output = resources ? resources->audioOutput() : nullptr;
  if (!output)
    return;
  for (int i = 0; i < 3; ++i) {
    // Index 0, MATERIAL_NONE, has no clip, so clip 0 takes amounts[1].
    const float r = amounts[i + 1];
    const lang::String clip(CLIPS[i]);
    if (r > 0.f) {
      audio::AudioClip* playing = resources->getAudioClip(clip);
      if (playing && output->isPlaying(playing))
        output->setVolume(voices_[i], r);
      else
        voices_[i] = resources->playAudio(clip, r, true, TRACK);
    } else {
      resources->stopAudio(clip);
    }
  }
}

void RollingSounds::stop() {
  const float silent[4] = {0.f, 0.f, 0.f, 0.f};
  update(silent);
}

void RollingSounds::forget() {
  stop();
  // Reset after stop, and also when there is no output and stop did nothing.
  voices_[0] = voices_[1] = voices_[2] = -1;
}
