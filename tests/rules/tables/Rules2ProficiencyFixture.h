// The proficiency tests' fixture, shared by the rule tests and their creature tests: an empty resource table.
#pragma once

#include <gtest/gtest.h>

#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

class Rules2Proficiency : public ::testing::Test {
 protected:
  RulesResources res_;
};

}  // namespace vortan::testing
