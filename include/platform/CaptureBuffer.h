#ifndef PLATFORM_CAPTUREBUFFER_H
#define PLATFORM_CAPTUREBUFFER_H

namespace platform {

// A looping capture buffer of a fixed size and format. While it captures, the
// device writes recorded bytes from the capture position on, wrapping round
// the end, overwriting bytes that nobody read in time. Stopping keeps the
// position and the content. All operations may be called from any thread.
class CaptureBuffer {
public:
  virtual ~CaptureBuffer() {}

  // Captures, looping; false when the device refuses.
  virtual bool start() = 0;
  virtual void stop() = 0;

  // The capture position, where the device writes next, and the read
  // position, up to which the bytes are complete. Both are frame-aligned.
  virtual void getCurrentPosition(unsigned* capture, unsigned* read) = 0;

  // Hands out bytes bytes from offset on as up to two pieces, as
  // SoundBuffer::lock does; the pieces hold the captured bytes and are only
  // to be read. False, with null pieces, unless 0 < bytes <= size and
  // offset < size, or while another lock is open.
  virtual bool lock(unsigned offset, unsigned bytes, const void** piece1, unsigned* bytes1,
                    const void** piece2, unsigned* bytes2) = 0;
  virtual void unlock(const void* piece1, unsigned bytes1, const void* piece2,
                      unsigned bytes2) = 0;

  virtual unsigned getSize() const = 0;
};

} // namespace platform

#endif
