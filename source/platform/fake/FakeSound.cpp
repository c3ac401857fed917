/*
 * Stands in for sound and capture devices in tests: the client gets device and buffer objects,
 * while the test steers and inspects what lies behind them. A FakeSound installs a shared State;
 * the create functions find it, and devices made from it add each new buffer to its lists. The
 * client objects forward to a FakeBuffer, whose mutex guards its data, counters and failure
 * switches, and whose condition variable wakes a test waiting for client calls. No playback or
 * recording runs by itself: positions move when the test sets them or captures data.
 */
#include "platform/fake/FakeSound.h"

#include "platform/CaptureBuffer.h"
#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"
#include "../SoundDevices.h"

#include <chrono>
#include <cstdlib>
#include <new>

namespace platform {

// How long a wait for the client gives it before failing the test.
static const std::chrono::seconds kPatience(20);

FakeBuffer::FakeBuffer(const WaveFormat& format, unsigned size)
    : format_(format), size_(size), ring_(size) {}

std::vector<unsigned char> FakeBuffer::content() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ring_.content();
}

std::vector<FakeLock> FakeBuffer::locks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return locks_;
}

int FakeBuffer::unlockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unlocks_;
}

int FakeBuffer::positionQueries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

bool FakeBuffer::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

bool FakeBuffer::isDeleted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deleted_;
}

void FakeBuffer::failLocks(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failLocks_ = fail;
}

void FakeBuffer::failStarts(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  failStarts_ = fail;
}

// The counter must be a member guarded by mutex_, since the predicate reads it with that mutex
// held. Counts run from the buffer's creation, so n is a total and not a number of further calls;
// if it has been reached already, the wait ends at once. False means the patience ran out.
bool FakeBuffer::waitFor(int n, const int* counter) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return *counter >= n; });
}

bool FakeBuffer::waitForUnlocks(int n) const { return waitFor(n, &unlocks_); }

bool FakeBuffer::waitForPositionQueries(int n) const { return waitFor(n, &queries_); }

bool FakeBuffer::clientLock(unsigned offset, unsigned bytes, unsigned char** piece1,
                            unsigned* bytes1, unsigned char** piece2, unsigned* bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clears the outputs as a refused SoundRing::lock does, so the client sees the same result from
  // a forced failure as from a real one.
  if (failLocks_) {
    *piece1 = *piece2 = nullptr;
    *bytes1 = *bytes2 = 0;
    return false;
  }
  if (!ring_.lock(offset, bytes, piece1, bytes1, piece2, bytes2))
    return false;
  // Only granted locks are recorded, with the request and its split: 50 bytes at 80 in a buffer of
  // 100 gives {80, 50, 20, 30}.
  locks_.push_back(FakeLock{offset, bytes, *bytes1, *bytes2});
  return true;
}

void FakeBuffer::clientUnlock(const void* piece1, unsigned bytes1, const void* piece2,
                              unsigned bytes2, bool writeBack) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unlock the ring refuses is not counted, so waitForUnlocks sees only those that matched an
  // open lock.
  if (ring_.unlock(piece1, bytes1, piece2, bytes2, writeBack))
    ++unlocks_;
  changed_.notify_all();
}

bool FakeBuffer::clientStart() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failStarts_)
    return false;
  running_ = true;
  return true;
}

void FakeBuffer::clientStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

unsigned FakeBuffer::clientPosition() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counting the queries lets a test wait until the client has looked at the position again, for
  // example after moving it.
  ++queries_;
  changed_.notify_all();
  return position_;
}

// Called as the client's object goes away. The FakeBuffer itself lives on in the State's list, so
// the test can still examine it.
void FakeBuffer::clientDeleted() {
  std::lock_guard<std::mutex> lock(mutex_);
  deleted_ = true;
  running_ = false;
}

void FakeSoundBuffer::setPlayPosition(unsigned position) {
  std::lock_guard<std::mutex> lock(mutex_);
  position_ = position % size_;
}

int FakeSoundBuffer::volume() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return volume_;
}

bool FakeSoundBuffer::clientSetVolume(int volume) {
  if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = volume;
  return true;
}

int FakeSoundBuffer::clientVolume() const { return volume(); }

// Plays the microphone's part: puts data at the capture position and moves that on. In a buffer of
// 100 at position 80, 50 bytes fill 80 to 99 and 0 to 29, and the position becomes 30. It does so
// whether or not the client has started the buffer.
void FakeCaptureBuffer::capture(const void* data, unsigned bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.write(position_, static_cast<const unsigned char*>(data), bytes);
  // The sum is taken in 64 bits, as a 32-bit one could overflow before the remainder and give a
  // wrong position.
  position_ = static_cast<unsigned>((position_ + static_cast<unsigned long long>(bytes)) % size_);
}

// The client's buffers and devices.

namespace {

// The object the client owns and deletes. It shares the FakeSoundBuffer with the State, and its
// deletion only marks that buffer as deleted and stopped.
class FakeSoundBufferClient : public SoundBuffer {
public:
  explicit FakeSoundBufferClient(std::shared_ptr<FakeSoundBuffer> b) : b_(std::move(b)) {}
  ~FakeSoundBufferClient() override { b_->clientDeleted(); }

  bool lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1, void** piece2,
            unsigned* bytes2) override {
    unsigned char *p1, *p2;
    bool ok = b_->clientLock(offset, bytes, &p1, bytes1, &p2, bytes2);
    *piece1 = p1;
    *piece2 = p2;
    return ok;
  }
  void unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) override {
    b_->clientUnlock(piece1, bytes1, piece2, bytes2, true);
  }
  bool play() override { return b_->clientStart(); }
  void stop() override { b_->clientStop(); }
  // One position serves as both play and write cursor, so the fake shows no gap between them.
  void getCurrentPosition(unsigned* play, unsigned* write) override {
    *play = *write = b_->clientPosition();
  }
  bool setVolume(int volume) override { return b_->clientSetVolume(volume); }
  int getVolume() override { return b_->clientVolume(); }
  unsigned getSize() const override { return b_->size(); }

private:
  std::shared_ptr<FakeSoundBuffer> b_;
};

class FakeCaptureBufferClient : public CaptureBuffer {
public:
  explicit FakeCaptureBufferClient(std::shared_ptr<FakeCaptureBuffer> b) : b_(std::move(b)) {}
  ~FakeCaptureBufferClient() override { b_->clientDeleted(); }

  bool start() override { return b_->clientStart(); }
  void stop() override { b_->clientStop(); }
  void getCurrentPosition(unsigned* capture, unsigned* read) override {
    *capture = *read = b_->clientPosition();
  }
  bool lock(unsigned offset, unsigned bytes, const void** piece1, unsigned* bytes1,
            const void** piece2, unsigned* bytes2) override {
    unsigned char *p1, *p2;
    bool ok = b_->clientLock(offset, bytes, &p1, bytes1, &p2, bytes2);
    *piece1 = p1;
    *piece2 = p2;
    return ok;
  }
  void unlock(const void* piece1, unsigned bytes1, const void* piece2, unsigned bytes2) override {
    // Captured data is read-only to the client, so the staging copy is dropped and not written
    // back.
    b_->clientUnlock(piece1, bytes1, piece2, bytes2, false);
  }
  unsigned getSize() const override { return b_->size(); }

private:
  std::shared_ptr<FakeCaptureBuffer> b_;
};

} // namespace

// Held by shared_ptr from the FakeSound and from each device, so a device that outlives the
// FakeSound still has a valid mutex and counter.
struct FakeSound::State {
  mutable std::mutex mutex;
  bool failSoundDevices = false;
  bool failCooperativeLevel = false;
  bool failSoundBuffers = false;
  bool failCaptureDevices = false;
  bool failCaptureBuffers = false;
  // Buffers are only ever added, in order of creation, so an index stays good and the count
  // includes buffers the client has deleted.
  std::vector<std::shared_ptr<FakeSoundBuffer>> soundBuffers;
  std::vector<std::shared_ptr<FakeCaptureBuffer>> captureBuffers;
  int liveDevices = 0;
};

namespace {

typedef FakeSound::State State;

// A device counts itself live while it exists.
class FakeDevice {
protected:
  explicit FakeDevice(std::shared_ptr<State> s) : s_(std::move(s)) {
    // Goes through s_ because the parameter s has been moved from and is null here.
    std::lock_guard<std::mutex> lock(s_->mutex);
    ++s_->liveDevices;
  }
  ~FakeDevice() {
    // The guard is released at the end of this body, before the member s_ is destroyed; the mutex
    // is therefore not held when the last reference frees the State.
    std::lock_guard<std::mutex> lock(s_->mutex);
    --s_->liveDevices;
  }
  std::shared_ptr<State> s_;
};

class FakeSoundDevice : public SoundDevice, FakeDevice {
public:
  explicit FakeSoundDevice(std::shared_ptr<State> s) : FakeDevice(std::move(s)) {}

  bool setCooperativeLevel() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return !s_->failCooperativeLevel;
  }
  SoundBuffer* createSoundBuffer(const WaveFormat& format, unsigned bytes) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    // A refused request adds nothing to the list, so the buffer count tells only of successes.
    if (s_->failSoundBuffers || !isBufferLayout(format, bytes))
      return nullptr;
    auto b = std::make_shared<FakeSoundBuffer>(format, bytes);
    s_->soundBuffers.push_back(b);
    return new FakeSoundBufferClient(b);
  }
};

class FakeCaptureDevice : public CaptureDevice, FakeDevice {
public:
  explicit FakeCaptureDevice(std::shared_ptr<State> s) : FakeDevice(std::move(s)) {}

  CaptureBuffer* createCaptureBuffer(const WaveFormat& format, unsigned bytes) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (s_->failCaptureBuffers || !isBufferLayout(format, bytes))
      return nullptr;
    auto b = std::make_shared<FakeCaptureBuffer>(format, bytes);
    s_->captureBuffers.push_back(b);
    return new FakeCaptureBufferClient(b);
  }
};

std::mutex s_installMutex;
std::shared_ptr<State> s_installed;

// Returns a copy of the pointer, which keeps the State alive for the caller even if the FakeSound
// is destroyed meanwhile.
std::shared_ptr<State> installed() {
  std::lock_guard<std::mutex> lock(s_installMutex);
  return s_installed;
}

} // namespace

bool createFakeSoundDevice(SoundDevice** device) {
  std::shared_ptr<State> s = installed();
  if (!s)
    return false;
  bool fail;
  {
    // The lock must end before the device is made: the FakeDevice constructor takes the same
    // mutex, which is not recursive.
    std::lock_guard<std::mutex> lock(s->mutex);
    fail = s->failSoundDevices;
  }
  *device = fail ? nullptr : new FakeSoundDevice(s);
  return true;
}

bool createFakeCaptureDevice(CaptureDevice** device) {
  std::shared_ptr<State> s = installed();
  if (!s)
    return false;
  bool fail;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    fail = s->failCaptureDevices;
  }
  *device = fail ? nullptr : new FakeCaptureDevice(s);
  return true;
}

FakeSound::FakeSound() : state_(std::make_shared<State>()) {
  std::lock_guard<std::mutex> lock(s_installMutex);
  if (s_installed)
    std::abort(); // two at once would steal each other's devices
  s_installed = state_;
}

// Only uninstalls the State, so that later requests go to the real devices; devices already handed
// out keep working on their own reference.
FakeSound::~FakeSound() {
  std::lock_guard<std::mutex> lock(s_installMutex);
  s_installed.reset();
}

void FakeSound::failSoundDevices(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failSoundDevices = fail;
}

void FakeSound::failCooperativeLevel(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failCooperativeLevel = fail;
}

void FakeSound::failSoundBuffers(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failSoundBuffers = fail;
}

void FakeSound::failCaptureDevices(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failCaptureDevices = fail;
}

void FakeSound::failCaptureBuffers(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failCaptureBuffers = fail;
}

int FakeSound::soundBufferCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<int>(state_->soundBuffers.size());
}

int FakeSound::captureBufferCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<int>(state_->captureBuffers.size());
}

// The reference stays valid after the mutex is released, as the list keeps the buffer alive and
// growing the list moves only the pointers. It must not be used once the State is gone. An index
// out of range makes at() throw.
FakeSoundBuffer& FakeSound::soundBuffer(int i) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return *state_->soundBuffers.at(i);
}

FakeCaptureBuffer& FakeSound::captureBuffer(int i) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return *state_->captureBuffers.at(i);
}

int FakeSound::liveDevices() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->liveDevices;
}

} // namespace platform
