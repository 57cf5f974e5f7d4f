// The switch and campaign tests' fixture, shared by the rule tests and their creature tests: an empty resource table.
#pragma once

#include <gtest/gtest.h>

#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

class GameRulesSwitch : public ::testing::Test {
 protected:
  RulesResources res_;
};

}  // namespace vortan::testing
