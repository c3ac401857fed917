#ifndef PLATFORM_SOUNDRING_H
#define PLATFORM_SOUNDRING_H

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

} // namespace platform

#endif
