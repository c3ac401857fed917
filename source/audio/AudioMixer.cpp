/*
 * Mixes the playing voices into blocks of 8-bit or 16-bit PCM. play queues a voice in
 * pendingVoices_; the next mix moves it to voices_, drops the stopped ones, adds each voice's
 * scaled samples into 64-bit sums and clamps those to the output range. Control calls reach a
 * voice through its atomic volume and stopped flag, while mutex_ guards both lists. The mix walks
 * voices_ without the lock, which works because the list grows and shrinks in updateVoices alone,
 * so both mix methods must stay on one thread.
 */
#include "audio/AudioMixer.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/MutexLock.h"

#include <cstring>

namespace audio {

namespace {

// Gains are capped so that a product with a full-scale sample, summed over
// any count of voices, stays far inside 64 bits.
const double GAIN_LIMIT = 1073741824.0; // 2^30

// Low byte first. The unsigned casts keep a low byte such as 0xFF from spreading its sign over the
// high one; the outer cast then restores the sample's own sign.
inline int16_t sample16(const char* p) {
  return static_cast<int16_t>(static_cast<unsigned char>(p[0]) |
                              (static_cast<unsigned char>(p[1]) << 8));
}

inline int64_t clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

} // namespace

AudioMixer::Voice::Voice() : volume(0.0f), id(0), track(0), loop(false), stopped(false) {}

// Atomics cannot be copied, so the two flags that other threads touch are loaded by hand. A new
// field must be added here and in the assignment below, or it is lost when a voice moves between
// the lists.
AudioMixer::Voice::Voice(const Voice& other)
    : clip(other.clip), cursor(other.cursor), streamBuffer(other.streamBuffer),
      volume(other.volume.load(std::memory_order_relaxed)), id(other.id), track(other.track),
      loop(other.loop), stopped(other.stopped.load(std::memory_order_relaxed)) {}

AudioMixer::Voice& AudioMixer::Voice::operator=(const Voice& other) {
  clip = other.clip;
  cursor = other.cursor;
  streamBuffer = other.streamBuffer;
  volume.store(other.volume.load(std::memory_order_relaxed), std::memory_order_relaxed);
  id = other.id;
  track = other.track;
  loop = other.loop;
  stopped.store(other.stopped.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

// Fills the block from the clip, going round as often as a looping clip needs: 1000 bytes of raw
// PCM asked for 2500 give 1000, 0, rewind, 1000, 0, rewind, 500. A one-shot voice reads once per
// call, so a short block is still played and the next call, which gets nothing, marks it stopped.
int AudioMixer::Voice::read(void* destination, int length) {
  char* out = static_cast<char*>(destination);
  int total = 0;
  bool rewound = false;
  do {
    int n = streamBuffer ? streamBuffer->read(out + total, length - total)
                         : clip->read(out + total, length - total, cursor);
    total += n;
    if (n > 0) {
      rewound = false;
    } else if (loop && !rewound) {
      cursor->rewind();
      // Set until bytes arrive again, so an empty looping clip ends instead of spinning here.
      rewound = true;
    } else {
      // The end of a one-shot clip, or a looping clip that gives nothing
      // even from its start: nothing more will come.
      stopped = true;
      break;
    }
  } while (loop && total < length);
  return total;
}

AudioMixer::AudioMixer() : nextVoiceId_(0), running_(false) {
  for (int i = 0; i < TRACKS; ++i) {
    trackVolumes_[i] = 1.0f;
    // -1 means no limit; see play.
    trackMaxVoices_[i] = -1;
  }
}

AudioMixer::~AudioMixer() {
  lang::MutexLock lock(&mutex_);
  running_ = false;
  if (bufferPump_)
    bufferPump_->stop();
}

void AudioMixer::checkTrack(int track) {
  if (track < 0 || track >= TRACKS)
    lang::throwFormatted("Invalid audio track {0}", track);
}

int AudioMixer::play(AudioClip* clip, float volume, bool loop, int track) {
  if (!running_ || !clip)
    return -1;
  // This call also checks the track number, so it has to come before trackMaxVoices_ is indexed.
  // It takes mutex_ itself and has let go of it before the lock below.
  unsigned count = static_cast<unsigned>(getTrackVoiceCount(track));
  // As unsigned, a maximum of -1 becomes 4294967295, which no count reaches, while 0 refuses every
  // voice.
  if (count >= static_cast<unsigned>(trackMaxVoices_[track].load()))
    return -1;
  Voice voice;
  voice.clip = clip;
  voice.cursor = new AudioClipCursor();
  voice.volume = volume;
  voice.id = nextVoiceId_++;
  voice.track = track;
  voice.loop = loop;
  lang::MutexLock lock(&mutex_);
  pendingVoices_.add(voice);
  return voice.id;
}

void AudioMixer::stop(AudioClip* clip) {
  lang::MutexLock lock(&mutex_);
  for (Voice& v : voices_)
    if (v.clip == clip)
      v.stopped = true;
  for (Voice& v : pendingVoices_)
    if (v.clip == clip)
      v.stopped = true;
}

// Only marks the voices. They leave the list at the next mix, which is why the queries below test
// stopped as well.
void AudioMixer::stopAll() {
  lang::MutexLock lock(&mutex_);
  for (Voice& v : voices_)
    v.stopped = true;
  for (Voice& v : pendingVoices_)
    v.stopped = true;
}

bool AudioMixer::isPlaying(AudioClip* clip) {
  lang::MutexLock lock(&mutex_);
  for (const Voice& v : voices_)
    if (v.clip == clip && !v.stopped)
      return true;
  for (const Voice& v : pendingVoices_)
    if (v.clip == clip && !v.stopped)
      return true;
  return false;
}

bool AudioMixer::isPlaying(int voiceId) {
  lang::MutexLock lock(&mutex_);
  for (const Voice& v : voices_)
    if (v.id == voiceId && !v.stopped)
      return true;
  for (const Voice& v : pendingVoices_)
    if (v.id == voiceId && !v.stopped)
      return true;
  return false;
}

void AudioMixer::setVolume(int voiceId, float volume) {
  lang::MutexLock lock(&mutex_);
  for (Voice& v : voices_)
    if (v.id == voiceId)
      v.volume = volume;
  for (Voice& v : pendingVoices_)
    if (v.id == voiceId)
      v.volume = volume;
}

void AudioMixer::setTrackVolume(float volume, int track) {
  checkTrack(track);
  if (!(volume > 0.0f))
    volume = 0.0f; // NaN too
  else if (volume > 1.0f)
    volume = 1.0f;
  trackVolumes_[track] = volume;
}

float AudioMixer::getTrackVolume(int track) const {
  checkTrack(track);
  return trackVolumes_[track];
}

void AudioMixer::setTrackMaxVoices(int track, int maximum) {
  checkTrack(track);
  trackMaxVoices_[track] = maximum;
}

int AudioMixer::getTrackMaxVoices(int track) const {
  checkTrack(track);
  return trackMaxVoices_[track];
}

// Pending voices count too, so that several plays between two mixes cannot pass the track's
// maximum unnoticed.
int AudioMixer::getTrackVoiceCount(int track) {
  checkTrack(track);
  lang::MutexLock lock(&mutex_);
  int count = 0;
  for (const Voice& v : voices_)
    if (v.track == track && !v.stopped)
      ++count;
  for (const Voice& v : pendingVoices_)
    if (v.track == track && !v.stopped)
      ++count;
  return count;
}

void AudioMixer::start() {
  running_ = true;
  if (bufferPump_)
    bufferPump_->start();
}

// The voices stay in their lists with their cursors, so they go on from the same place after the
// next start. Until then play answers -1.
void AudioMixer::stop() {
  running_ = false;
  if (bufferPump_)
    bufferPump_->stop();
}

// Fixed-point factor in which unity stands for full volume: track 0.5 and voice 0.5 with unity
// 4096 give 1024. The caller shifts the product back by the matching power of two, 12 bits for
// 4096 and 8 for 256, so the two must change together.
int64_t AudioMixer::gain(const Voice& voice, int unity) const {
  double g = static_cast<double>(trackVolumes_[voice.track].load(std::memory_order_relaxed)) *
             static_cast<double>(voice.volume.load(std::memory_order_relaxed)) * unity;
  if (!(g > 0.0))
    return 0; // NaN too
  return static_cast<int64_t>(g < GAIN_LIMIT ? g : GAIN_LIMIT);
}

// The buffers only grow. The sums must be cleared for each block because voices are added onto
// them; the bytes need no clearing, as a mix uses just those a voice has delivered.
void AudioMixer::prepare(int bytes, int sums) {
  if (mixBytes_.size() < bytes)
    mixBytes_.resize(bytes);
  if (mixSums_.size() < sums)
    mixSums_.resize(sums);
  std::memset(mixSums_.data(), 0, sizeof(int64_t) * static_cast<size_t>(sums));
}

void AudioMixer::updateVoices() {
  lang::MutexLock lock(&mutex_);
  for (const Voice& v : pendingVoices_)
    voices_.add(v);
  // From the back, so that a removal does not shift an entry still to be visited. Pending voices
  // are already in, so one stopped before its first mix is never heard.
  for (int i = voices_.size() - 1; i >= 0; --i)
    if (voices_[i].stopped)
      voices_.removeAt(i);
  pendingVoices_.clear();
}

void AudioMixer::mix16(const AudioFormat& format, void* destination, int length) {
  if (length <= 0)
    return;
  const int samples = length / 2;
  prepare(length, samples);
  updateVoices();
  // Taken after prepare, since a resize may move the storage.
  int64_t* sums = mixSums_.data();
  char* bytes = mixBytes_.data();
  for (int i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    if (voice.stopped)
      continue;
    const int64_t g = gain(voice, 4096);
    // A mono clip on a stereo device: half the bytes are read, and each sample goes to both the
    // left and the right sum.
    const bool spread = format.channels == 2 && voice.clip->getChannels() == 1;
    // Read even when the gain is 0, so a muted voice keeps its place in time and still reaches its
    // end.
    const int n = voice.read(bytes, spread ? length / 2 : length) / 2;
    if (g <= 0)
      continue;
    if (spread) {
      for (int k = 0; k < n; ++k) {
        int64_t v = (g * sample16(bytes + 2 * k)) >> 12;
        sums[2 * k] += v;
        sums[2 * k + 1] += v;
      }
    } else {
      for (int k = 0; k < n; ++k)
        sums[k] += (g * sample16(bytes + 2 * k)) >> 12;
    }
  }
  unsigned char* out = static_cast<unsigned char*>(destination);
  for (int j = 0; j < samples; ++j) {
    // Clamped only after all voices are in, so a loud sum that another voice cancels is not
    // distorted: 30000 + 10000 - 15000 gives 25000.
    int64_t v = clamp(sums[j], -32768, 32767);
    out[2 * j] = static_cast<unsigned char>(v & 0xFF);
    out[2 * j + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  }
}

void AudioMixer::mix8(const AudioFormat&, void* destination, int length) {
  if (length <= 0)
    return;
  prepare(length, length);
  updateVoices();
  int64_t* sums = mixSums_.data();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(mixBytes_.data());
  for (int i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    if (voice.stopped)
      continue;
    const int64_t g = gain(voice, 256);
    const int n = voice.read(mixBytes_.data(), length);
    if (g <= 0)
      continue;
    // 8-bit samples are unsigned around 128, so the midpoint is taken off before scaling and put
    // back once at the end. At half gain a sample of 200 gives (128 * 72) >> 8 = 36, and comes out
    // as 164.
    for (int k = 0; k < n; ++k)
      sums[k] += (g * (bytes[k] - 128)) >> 8;
  }
  unsigned char* out = static_cast<unsigned char*>(destination);
  for (int j = 0; j < length; ++j)
    out[j] = static_cast<unsigned char>(clamp(sums[j] + 128, 0, 255));
}

} // namespace audio
