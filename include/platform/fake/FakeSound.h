#ifndef PLATFORM_FAKE_FAKESOUND_H
#define PLATFORM_FAKE_FAKESOUND_H

#include "platform/SoundRing.h"
#include "platform/WaveFormat.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// One lock that a fake buffer handed out: the region asked for and the two
// pieces' lengths.
struct FakeLock {
  unsigned offset;
  unsigned bytes;
  unsigned bytes1;
  unsigned bytes2;
};

// The test's side of a fake buffer: its bytes, its positions, which only the
// test moves, and a record of what the client did. It stays readable after
// the client has deleted its buffer. Every operation may be called from any
// thread; the waits give up (false) after some seconds, so a broken client
// fails a test instead of hanging it.
class FakeBuffer {
public:
  FakeBuffer(const WaveFormat& format, unsigned size);
  FakeBuffer(const FakeBuffer&) = delete;
  FakeBuffer& operator=(const FakeBuffer&) = delete;

  WaveFormat format() const { return format_; }
  unsigned size() const { return size_; }

  std::vector<unsigned char> content() const;
  std::vector<FakeLock> locks() const;
  int unlockCount() const;
  int positionQueries() const;
  bool isRunning() const;
  // Whether the client has deleted the buffer.
  bool isDeleted() const;

  // Makes the next lock calls (or start/play calls) fail while set.
  void failLocks(bool fail);
  void failStarts(bool fail);

  // Wait until at least n unlocks, or n position queries, have been made.
  bool waitForUnlocks(int n) const;
  bool waitForPositionQueries(int n) const;

  // The client's side (the buffer classes in source/platform).
  bool clientLock(unsigned offset, unsigned bytes, unsigned char** piece1, unsigned* bytes1,
                  unsigned char** piece2, unsigned* bytes2);
  void clientUnlock(const void* piece1, unsigned bytes1, const void* piece2, unsigned bytes2,
                    bool writeBack);
  bool clientStart();
  void clientStop();
  unsigned clientPosition();
  void clientDeleted();

protected:
  bool waitFor(int n, const int* counter) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  const WaveFormat format_;
  const unsigned size_;
  SoundRing ring_;
  std::vector<FakeLock> locks_;
  unsigned position_ = 0;
  int unlocks_ = 0;
  int queries_ = 0;
  bool running_ = false;
  bool deleted_ = false;
  bool failLocks_ = false;
  bool failStarts_ = false;
};

// A fake output buffer: a test sets its play position by hand.
class FakeSoundBuffer : public FakeBuffer {
public:
  using FakeBuffer::FakeBuffer;

  // Taken modulo the size.
  void setPlayPosition(unsigned position);
  int volume() const;

  bool clientSetVolume(int volume);
  int clientVolume() const;

private:
  int volume_ = 0;
};

// A fake capture buffer: a test records bytes into it by hand.
class FakeCaptureBuffer : public FakeBuffer {
public:
  using FakeBuffer::FakeBuffer;

  // Writes the bytes at the capture position, wrapping round the end, and
  // moves the capture (and read) position past them, whether the buffer is
  // started or not.
  void capture(const void* data, unsigned bytes);
};

// While one exists, platform::createSoundDevice and createCaptureDevice make
// fake devices whose buffers are listed here, in the order made. Only one may
// exist at a time.
class FakeSound {
public:
  FakeSound();
  ~FakeSound();
  FakeSound(const FakeSound&) = delete;
  FakeSound& operator=(const FakeSound&) = delete;

  // Make the next device creations, cooperative-level calls or buffer
  // creations fail while set.
  void failSoundDevices(bool fail);
  void failCooperativeLevel(bool fail);
  void failSoundBuffers(bool fail);
  void failCaptureDevices(bool fail);
  void failCaptureBuffers(bool fail);

  int soundBufferCount() const;
  int captureBufferCount() const;
  // Valid while this object exists; i < the count.
  FakeSoundBuffer& soundBuffer(int i) const;
  FakeCaptureBuffer& captureBuffer(int i) const;
  // Devices made and not yet deleted.
  int liveDevices() const;

  // For the fake devices.
  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace platform

#endif
