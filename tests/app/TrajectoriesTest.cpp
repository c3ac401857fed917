/*
 * Checks how points and puffs are sorted into trajectories while shots follow one another. Shots
 * take turns in two banks that start at 0 and 3, and number n of a shot goes to trajectory bank +
 * n - 1, so startNew has to empty the bank it turns to and leave the other.
 */
#include "drawing/Trajectories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TrajectoriesTest, NewShotsAlternateBanksAndEmptyOnlyTheNewOne) {
  Trajectories t;
  EXPECT_EQ(0, t.bank());
  ASSERT_TRUE(t.addPoint(1, 1.f, 2.f));
  ASSERT_TRUE(t.addPuff(3, 5.f, 6.f));

  t.startNew();
  EXPECT_EQ(3, t.bank());
  ASSERT_TRUE(t.addPoint(2, 7.f, 8.f)); // trajectory 4
  EXPECT_EQ(1, t.points(4).size());
  EXPECT_EQ(7.f, t.points(4)[0].x);
  // The previous shot stays.
  EXPECT_EQ(1, t.points(0).size());
  EXPECT_EQ(1, t.puffs(2).size());

  t.startNew();
  EXPECT_EQ(0, t.bank());
  EXPECT_EQ(0, t.points(0).size());
  EXPECT_EQ(0, t.puffs(2).size());
  EXPECT_EQ(1, t.points(4).size());
  t.startNew();
  EXPECT_EQ(3, t.bank());
  EXPECT_EQ(0, t.points(4).size());

  t.addPoint(1, 0.f, 0.f);
  t.clear();
  for (int i = 0; i < Trajectories::COUNT; ++i)
    EXPECT_EQ(0, t.points(i).size() + t.puffs(i).size());
  // Clearing empties the trajectories without switching banks.
  EXPECT_EQ(3, t.bank());
}

TEST(TrajectoriesTest, NumbersOutsideOneToThreeAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float n;
    int trajectory; // -1: refused
  } cases[] = {{1.f, 0}, {3.f, 2}, {3.99f, 2}, {1.5f, 0}, {0.f, -1}, {0.99f, -1}, {4.f, -1},
               {-1.f, -1}, {nan, -1}, {inf, -1}, {-inf, -1}, {1e9f, -1}};
  for (const Case& c : cases) {
    Trajectories t;
    // The fraction is cut off: 3.99 counts as 3 and lands in trajectory 2, while 0.99 falls to 0
    // and is refused.
    EXPECT_EQ(c.trajectory >= 0, t.addPoint(c.n, 1.f, 1.f)) << c.n;
    EXPECT_EQ(c.trajectory >= 0, t.addPuff(c.n, 1.f, 1.f)) << c.n;
    for (int i = 0; i < Trajectories::COUNT; ++i) {
      EXPECT_EQ(i == c.trajectory ? 1 : 0, t.points(i).size()) << c.n;
      EXPECT_EQ(i == c.trajectory ? 1 : 0, t.puffs(i).size()) << c.n;
    }
  }
}
