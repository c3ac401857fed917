#ifndef LANG_TEMPBUFFER_H
#define LANG_TEMPBUFFER_H

namespace lang {

// A scratch block for the length of one call, taken from the arena of
// lang::Globals and given back on destruction. Sizes are rounded up to 16
// bytes. Release in reverse order of taking to reuse the bytes at once; any
// order is safe. A request the arena cannot serve (too large, or more than
// Globals::MAX_BUFFERS live) is served from the heap instead. Main thread only.
class TempBuffer {
public:
  explicit TempBuffer(int size);
  ~TempBuffer();

  void* data() const { return data_; }
  // Bytes available at data(): the request rounded up to 16.
  int size() const { return size_; }
  // Position on the arena's stack; -1 for a heap block.
  int index() const { return index_; }

  TempBuffer(const TempBuffer&) = delete;
  TempBuffer& operator=(const TempBuffer&) = delete;

private:
  void* data_;
  int size_;
  int index_;
};

} // namespace lang

#endif
