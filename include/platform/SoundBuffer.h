#ifndef PLATFORM_SOUNDBUFFER_H
#define PLATFORM_SOUNDBUFFER_H

namespace platform {

// Volumes in hundredths of a decibel: 0 is the sound as written, -10000
// silence. Buffers refuse any other value.
enum { SOUND_VOLUME_MIN = -10000, SOUND_VOLUME_MAX = 0 };

// A looping output buffer of a fixed size and format. While it plays, the
// device takes bytes from the play position on, wrapping round the end, and
// moves the position on by whole frames; bytes that nobody refilled play
// again on the next lap. Stopping keeps the position and the content.
// All operations may be called from any thread.
class SoundBuffer {
public:
  virtual ~SoundBuffer() {}

  // Hands out bytes bytes from offset on as up to two pieces: piece 1 up to
  // the end of the buffer, piece 2 (null, 0 when not needed) from its start.
  // The pieces hold the buffer's content; what is written into them reaches
  // the buffer at unlock. False, with null pieces, unless 0 < bytes <= size
  // and offset < size, or while another lock is open.
  virtual bool lock(unsigned offset, unsigned bytes, void** piece1, unsigned* bytes1,
                    void** piece2, unsigned* bytes2) = 0;
  // Ends the open lock; the pieces and lengths are those that lock gave.
  virtual void unlock(void* piece1, unsigned bytes1, void* piece2, unsigned bytes2) = 0;

  // Plays from the current position, looping; false when the device refuses.
  virtual bool play() = 0;
  virtual void stop() = 0;

  // The play position (frame-aligned) and the write position, before which
  // bytes must not be changed any more because the device already took them.
  virtual void getCurrentPosition(unsigned* play, unsigned* write) = 0;

  // False, and no change, for a volume outside SOUND_VOLUME_MIN..MAX.
  virtual bool setVolume(int volume) = 0;
  // 0 for a new buffer.
  virtual int getVolume() = 0;

  virtual unsigned getSize() const = 0;
};

} // namespace platform

#endif
