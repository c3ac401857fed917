#ifndef APP_DRAWING_TRAJECTORIES_H
#define APP_DRAWING_TRAJECTORIES_H

#include "lang/Array.h"
#include "math/float2.h"

// The dots and puffs the last two shots left in the air, in drawing units:
// six trajectories in two banks (0 to 2 and 3 to 5). The scripts fill the
// current bank while a projectile flies; a new shot switches to the other
// bank and empties it, so the previous shot's trajectories stay.
class Trajectories {
public:
  enum { COUNT = 6, PER_BANK = 3 };

  Trajectories();

  // Trajectory number n (1, 2 or 3) of the current bank. Any other n is
  // refused: false, nothing added.
  bool addPoint(float n, float x, float y);
  bool addPuff(float n, float x, float y);
  // Switches to the other bank and empties its trajectories.
  void startNew();
  // Empties all twelve arrays; the bank stays.
  void clear();

  // First trajectory of the current bank: 0 or 3.
  int bank() const { return bank_; }
  const lang::Array<math::float2>& points(int t) const { return points_[t]; }
  const lang::Array<math::float2>& puffs(int t) const { return puffs_[t]; }

private:
  // The index of trajectory n of the current bank, or -1.
  int index(float n) const;
  // Appends (x, y) to trajectory n of the current bank of arrays.
  bool add(lang::Array<math::float2>* arrays, float n, float x, float y);

  lang::Array<math::float2> points_[COUNT];
  lang::Array<math::float2> puffs_[COUNT];
  int bank_;
};

#endif
