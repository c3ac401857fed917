#ifndef AUDIO_AUDIOMIXER_H
#define AUDIO_AUDIOMIXER_H

#include "audio/AudioBufferPump.h"
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioFormat.h"
#include "audio/AudioStreamBuffer.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

#include <atomic>
#include <cstdint>

namespace audio {

// Software mixer: eight tracks with their own volume and voice limit, and
// any number of voices. The main thread adds voices (play) and flags them
// (stop, setVolume); the output's pump thread merges new voices in, drops
// the finished ones and mixes the rest into pieces of the output buffer.
// Samples are taken in the output's own format; the only conversion is a
// mono clip on a stereo output in the 16-bit mix.
class AudioMixer : public lang::Object {
public:
  enum { TRACKS = 8 };

  // One playing sound. Copied by value; the fields that both threads touch
  // (volume, stopped) are atomic.
  class Voice {
  public:
    Voice();
    Voice(const Voice& other);
    Voice& operator=(const Voice& other);

    // Reads up to length bytes of the clip into destination; a looping voice
    // rewinds as often as needed to fill them, any other one reads once and
    // stops when its clip gives nothing more. Returns the count.
    int read(void* destination, int length);

    lang::Ptr<AudioClip> clip;
    lang::Ptr<AudioClipCursor> cursor;
    lang::Ptr<AudioStreamBuffer> streamBuffer;
    std::atomic<float> volume;
    int id;
    int track;
    bool loop;
    std::atomic<bool> stopped;
  };

  AudioMixer();
  ~AudioMixer() override;

  // Adds a voice of clip on track; returns its id, or -1 when the mixer is
  // not running, the track already has its maximum of live voices or there
  // is no clip.
  // Throws lang::Exception for a track outside 0 to 7.
  int play(AudioClip* clip, float volume, bool loop, int track);
  // Stops every voice of clip.
  void stop(AudioClip* clip);
  void stopAll();
  bool isPlaying(AudioClip* clip);
  bool isPlaying(int voiceId);
  // Sets the volume of the voice with that id (not clamped; 1 is unity).
  void setVolume(int voiceId, float volume);

  // Track volume clamped to [0, 1].
  void setTrackVolume(float volume, int track);
  float getTrackVolume(int track) const;
  // Most live voices on track; -1 means no limit.
  void setTrackMaxVoices(int track, int maximum);
  int getTrackMaxVoices(int track) const;
  // Live (not stopped) voices on track, pending ones included.
  int getTrackVoiceCount(int track);

  // While running, play accepts voices.
  void start();
  void stop();
  bool isRunning() const { return running_.load(); }

  // Fill length bytes at destination with the mix of every live voice, as
  // 16-bit signed or 8-bit unsigned samples. Pump thread only.
  void mix16(const AudioFormat& format, void* destination, int length);
  void mix8(const AudioFormat& format, void* destination, int length);

private:
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  static void checkTrack(int track);
  // Gain of a voice in fixed point with unity at one.
  int64_t gain(const Voice& voice, int unity) const;
  void prepare(int bytes, int sums);
  void updateVoices();

  lang::Ptr<AudioBufferPump> bufferPump_;
  lang::Mutex mutex_;
  std::atomic<float> trackVolumes_[TRACKS];
  std::atomic<int> trackMaxVoices_[TRACKS];
  lang::Array<char> mixBytes_;
  lang::Array<int64_t> mixSums_;
  lang::Array<Voice> voices_;
  lang::Array<Voice> pendingVoices_;
  int nextVoiceId_;
  std::atomic<bool> running_;
};

} // namespace audio

#endif
