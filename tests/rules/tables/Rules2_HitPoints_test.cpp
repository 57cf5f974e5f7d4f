// Hit dice rolls: the best of two rolls with a minimum, the missing sides and rolls, and a broken roll count.
#include <gtest/gtest.h>

#include "framework/core/Random.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2HitPointsFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(Rules2HitPoints, BestOfTwoRollsWithAMinimum) {
  CGameRules rules;
  vortan::SeedRand15(1234);
  int counts[9] = {};
  double sum = 0;
  const int kRolls = 10000;
  for (int i = 0; i < kRolls; ++i) {
    int32_t v = rules.RollHitDie(8, 1, 2, 3, 0);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 8);
    ++counts[v];
    sum += v;
  }
  // The larger of two d8 is k with chance (2k - 1) / 64; 1 and 2 count as 3.
  EXPECT_NEAR(sum / kRolls, 377.0 / 64.0, 0.06);
  EXPECT_NEAR(counts[8] / double(kRolls), 15.0 / 64.0, 0.02);
  EXPECT_NEAR(counts[3] / double(kRolls), 9.0 / 64.0, 0.02);

  EXPECT_EQ(rules.RollHitDie(0, 2, 1, 0, 0), 16);  // no sides: a d8, and level 1 is the maximum
  EXPECT_EQ(rules.RollHitDie(10, 0, 5, 0, 3), 3);  // no rolls: the modifier
  EXPECT_EQ(rules.RollHitDie(10, -1, 5, 0, 3), 0);
  EXPECT_EQ(rules.RollHitDie(10, 1, 1, 0, 5), 10);  // the modifier only joins rolls of 0
  // A roll count from broken data draws at most 255 dice.
  int32_t many = rules.RollHitDie(2, INT32_MAX, 5, 2, 0);
  EXPECT_EQ(many, 2 * 255);
}

}  // namespace
