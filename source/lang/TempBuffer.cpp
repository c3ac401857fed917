#include "lang/TempBuffer.h"

#include "lang/Allocate.h"
#include "lang/Globals.h"

#include <climits>

namespace lang {

TempBuffer::TempBuffer(int size) : data_(nullptr), size_(0), index_(-1) {
  if (size < 0)
    size = 0;
  size_ = size <= INT_MAX - 15 ? (size + 15) & ~15 : size;
  Globals* g = Globals::get();
  if (size_ <= g->size_ - g->used_ && g->depth_ < Globals::MAX_BUFFERS) {
    data_ = g->arena_ + g->used_;
    g->used_ += size_;
    index_ = g->depth_++;
    g->records_[index_] = {data_, size_};
    return;
  }
  // Sizes come from file headers and script strings: never run past the arena.
  data_ = allocateArray<char>(size_);
}

TempBuffer::~TempBuffer() {
  if (!data_)
    return;
  if (index_ < 0) {
    delete[] static_cast<char*>(data_);
    return;
  }
  // A buffer that outlived its arena (re-initialised globals) has nothing to give back.
  Globals* g = Globals::instance_;
  if (!g || index_ >= g->depth_ || g->records_[index_].data != data_)
    return;
  g->records_[index_].data = nullptr;
  if (index_ != g->depth_ - 1)
    return;
  while (g->depth_ > 0 && !g->records_[g->depth_ - 1].data)
    g->used_ -= g->records_[--g->depth_].size;
}

} // namespace lang
