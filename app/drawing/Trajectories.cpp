/*
 * Keeps the dots and puffs of the two latest shots. Additions resolve a script's number from 1 to
 * 3 against the bank that startNew last chose, so they reach only the newest shot.
 */
#include "drawing/Trajectories.h"

Trajectories::Trajectories() : bank_(0) {}

int Trajectories::index(float n) const {
  // Truncated toward zero like every script number used as an index; NaN
  // and the infinities fail both tests.
  if (!(n >= 1.f && n < PER_BANK + 1.f))
    return -1;
  // With bank_ 3, n = 2.9 gives 3 + 2 - 1 = 4.
  return bank_ + static_cast<int>(n) - 1;
}

bool Trajectories::add(lang::Array<math::float2>* arrays, float n, float x, float y) {
  const int t = index(n);
  if (t < 0)
    return false;
  arrays[t].add(math::float2(x, y));
  return true;
}

bool Trajectories::addPoint(float n, float x, float y) { return add(points_, n, x, y); }
bool Trajectories::addPuff(float n, float x, float y) { return add(puffs_, n, x, y); }

void Trajectories::startNew() {
  // From 0 this gives 3; from 3 it gives 6, which wraps to 0.
  bank_ += PER_BANK;
  if (bank_ > PER_BANK)
    bank_ = 0;
  for (int t = bank_; t < bank_ + PER_BANK; ++t) {
    points_[t].clear();
    puffs_[t].clear();
  }
}

void Trajectories::clear() {
  for (int t = 0; t < COUNT; ++t) {
    points_[t].clear();
    puffs_[t].clear();
  }
}
