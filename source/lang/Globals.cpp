/*
 * Keeps a single Globals that get() creates on first use. Each instance owns its arena, so init()
 * and destroy() end the life of pointers into the old one.
 */
#include "lang/Globals.h"

#include "lang/Allocate.h"
#include "lang/OutOfMemoryException.h"

#include <new>

namespace lang {

Globals* Globals::instance_ = nullptr;

Globals::Globals() : arena_(nullptr), used_(0), size_(ARENA_SIZE), records_(), depth_(0) {
  arena_ = allocateArray<char>(ARENA_SIZE);
}

Globals::~Globals() { delete[] arena_; }

Globals* Globals::get() {
  if (!instance_)
    init();
  return instance_;
}

void Globals::init() {
  destroy();
  Globals* g = new (std::nothrow) Globals();
  if (!g)
    throwOutOfMemory();
  instance_ = g;
}

void Globals::destroy() {
  delete instance_;
  // Cleared so that the next get() builds a new instance and does not return the deleted one.
  instance_ = nullptr;
}

} // namespace lang
