#ifndef AUDIO_AUDIOOUTPUT_H
#define AUDIO_AUDIOOUTPUT_H

#include "audio/AudioFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio {

class AudioClip;
class AudioOutputImpl;

// The engine's sound sink. Playback and track operations go to the mixer,
// start, stop and the master volume to the device output behind it
// (audio::AudioOutputImpl). Main thread only.
class AudioOutput : public lang::Object {
public:
  // Throws lang::Exception when the format or the device is refused.
  explicit AudioOutput(const AudioFormat& format);
  ~AudioOutput() override;

  // True when the output runs afterwards.
  bool start();
  void stop();
  bool isRunning() const;

  // The voice id, or -1 when refused (output stopped, track full).
  // Throws lang::Exception for a track outside 0 to 7, as every track
  // operation does.
  int play(AudioClip* clip, float volume, bool loop, int track);
  // Stops every voice of clip.
  void stop(AudioClip* clip);
  void stopAll();
  bool isPlaying(AudioClip* clip) const;
  bool isPlaying(int voiceId) const;
  void setVolume(int voiceId, float volume);
  // Live voices of every track.
  int voiceCount() const;

  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track) const;
  // -1 means no limit.
  void setTrackMaxVoices(int track, int maximum);

  // 1 is full volume, 0.5 is -50 dB, 0 silence; other values are ignored.
  void setMasterVolume(float volume);
  float getMasterVolume() const;

  AudioOutputImpl* impl() const { return impl_; }

private:
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  lang::Ptr<AudioOutputImpl> impl_;
};

} // namespace audio

#endif
