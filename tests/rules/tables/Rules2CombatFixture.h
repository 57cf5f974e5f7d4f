// The combat tests' fixture, shared by the rule tests and their creature tests: saving throw, THAC0 and other tables.
#pragma once

#include <gtest/gtest.h>

#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

// Fills the resource table with small combat tables before each test, so the rules read known
// numbers from memory. The member res_ is built before SetUp runs and empties the table first,
// then empties it again when the test ends, so nothing attached here reaches the next test.
class Rules2Combat : public ::testing::Test {
 protected:
  void SetUp() override {
    Attach2DA("SaveWar", "99", "6 7", "DEATH 12 11\nSPELL 15 14\nBREATH -5 -5\n");
    Attach2DA("SaveRog", "99", "6 7", "DEATH 13 9\nSPELL 13 12\n");
    Attach2DA("SaveWiz", "99", "3 8", "DEATH 14 13\n");
    // With one row and one column, other lookups fall to the default 99.
    Attach2DA("SavePrs", "99", "6", "DEATH 10\n");
    Attach2DA("SaveCnDH", "0", "3 18", "DEATH -20 4\n");
    Attach2DA("SaveCnG", "0", "18", "DEATH 2\n");
    Attach2DA("THAC0", "20", "1 7", "FIGHTER 20 14\nTHIEF 20 17\nSHAMAN 20 16\n");
    Attach2DA("clasTHAC", "0", "FIGHTER KENSAI", "BONUS -20 1\n");
    Attach2DA("Backstab", "0", "7 10", "THIEF 3 4\nASSASIN 4 5\nFIGHTER 1 1\nSHAMAN 2 2\n");
    Attach2DA("SneakAtt", "0", "7", "THIEF 2\n");
    Attach2DA("Lore", "0", "RATE", "BARD 101\nMAGE 1\nTHIEF 2\n");
    Attach2DA("CLSWPBON", "0", "GETS_PROF_APR UNARMED_DIVISOR ZERO_SKILL_THAC0",
              "FIGHTER 1 4 -2\nMAGE 0 2 -5\nTHIEF 0 3 -3\n");
    Attach2DA("WSPATCK", "9", "A B C", "P0 1 2 3\nP1 4 5 6\n");
  }
  RulesResources res_;
};

}  // namespace vortan::testing
