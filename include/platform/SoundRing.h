#ifndef PLATFORM_SOUNDRING_H
#define PLATFORM_SOUNDRING_H

#include "platform/SoundBuffer.h"

#include <mutex>
#include <vector>

namespace platform {

// The bytes of a looping buffer and the one lock that may be open on them.
// lock hands out a copy of the region (the staging block), so the device may
// go on reading or writing the ring meanwhile; unlock writes the copy back.
// Not thread-safe itself: its owner serialises the calls.
class SoundRing {
public:
  // size > 0 bytes of value fill; throws std::bad_alloc.
  explicit SoundRing(unsigned size, unsigned char fill = 0);

  unsigned size() const { return size_; }

  // Splits bytes bytes from offset into the part up to the end of the ring
  // and the part from its start; false unless 0 < bytes <= size and
  // offset < size.
  static bool split(unsigned size, unsigned offset, unsigned bytes, unsigned* bytes1,
                    unsigned* bytes2);

  // The pieces of the region as SoundBuffer::lock gives them; false (null
  // pieces) for a region that split refuses or while a lock is open.
  bool lock(unsigned offset, unsigned bytes, unsigned char** piece1, unsigned* bytes1,
            unsigned char** piece2, unsigned* bytes2);
  // Ends the open lock. With writeBack, the first bytes1 and bytes2 bytes of
  // the pieces (at most what lock gave) go into the ring. False, and nothing
  // written, when no lock is open or the pieces are not those handed out.
  bool unlock(const void* piece1, unsigned bytes1, const void* piece2, unsigned bytes2,
              bool writeBack);

  // Copy bytes bytes from or to the ring from offset on (modulo the size),
  // wrapping round its end as often as needed.
  void read(unsigned offset, unsigned char* to, unsigned bytes) const;
  void write(unsigned offset, const unsigned char* from, unsigned bytes);

  const std::vector<unsigned char>& content() const { return bytes_; }

private:
  unsigned size_;
  std::vector<unsigned char> bytes_;
  std::vector<unsigned char> staging_;
  bool open_;
  unsigned lockOffset_;
  unsigned lockBytes1_;
  unsigned lockBytes2_;
};

// A SoundBuffer over a SoundRing: the lock, the volume and the size, for a
// device that takes the bytes from the play position on. The device's side
// holds mutex_ while it reads ring_ or the volume.
class RingSoundBuffer : public SoundBuffer {
public:
  bool lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1, void** piece2,
            unsigned* bytes2) override;
  void unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) override;
  bool setVolume(int volume) override;
  int getVolume() override;
  unsigned getSize() const override { return ring_.size(); }

protected:
  // A zero-filled ring of bytes bytes (> 0) at volume 0; throws
  // std::bad_alloc.
  explicit RingSoundBuffer(unsigned bytes) : ring_(bytes), volume_(0) {}

  std::mutex mutex_; // over ring_, volume_ and what the device keeps beside them
  SoundRing ring_;
  int volume_;

private:
  RingSoundBuffer(const RingSoundBuffer&) = delete;
  RingSoundBuffer& operator=(const RingSoundBuffer&) = delete;
};

} // namespace platform

#endif
