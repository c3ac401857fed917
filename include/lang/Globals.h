#ifndef LANG_GLOBALS_H
#define LANG_GLOBALS_H

namespace lang {

// The engine's process-wide singleton: holds the 64 KB scratch arena from
// which lang::TempBuffer carves short-lived blocks in stack order. Not locked:
// main thread only.
class Globals {
public:
  static constexpr int ARENA_SIZE = 65536;
  static constexpr int MAX_BUFFERS = 32;

  // The singleton, created on first use.
  static Globals* get();
  // Frees the singleton (if any) and creates a new one.
  static void init();
  // Frees the singleton and its arena; a later get() makes a new one.
  static void destroy();

  int used() const { return used_; }
  int size() const { return size_; }
  int depth() const { return depth_; }

  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

private:
  friend class TempBuffer;

  // A block on the stack; data is null once its buffer was released.
  struct Record {
    void* data;
    int size;
  };

  Globals();
  ~Globals();

  static Globals* instance_;

  char* arena_;
  int used_;
  int size_;
  Record records_[MAX_BUFFERS];
  int depth_;
};

} // namespace lang

#endif
