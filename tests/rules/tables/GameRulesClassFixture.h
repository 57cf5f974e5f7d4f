// The class tests' fixture, shared by the rule tests and their creature tests: the minimal generated rule set.
#pragma once

#include <gtest/gtest.h>

#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

class GameRulesClass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunFixtureGen({"rules-minimal", dir_ / "min"}), 0);
    AttachFolder(dir_.path() / "min");
  }
  RulesResources res_;
  TempDir dir_;
};

}  // namespace vortan::testing
