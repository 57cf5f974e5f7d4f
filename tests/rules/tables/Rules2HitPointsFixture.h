// The hit point tests' fixture, shared by the rule tests and their creature tests: hit dice tables and option services.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

// The two options the hit point rules ask the game for, set by each test.
class OptionServices : public vortan::CharacterRuleServices {
 public:
  bool MaximumHitPoints() override { return maximum; }
  bool InMultiplayerSession() override { return multiplayer; }
  bool maximum = false;
  bool multiplayer = false;
};

class Rules2HitPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = vortan::SetCharacterRuleServices(&services_);
    Attach2DA("HPCLASS", "*", "TABLE",
              "FIGHTER HPWAR\nMAGE HPWIZ\nKENSAI HPKEN\nPALADIN HPWIZ\nSORCERER HPWIZ\nSHAMAN HPWIZ\n");
    std::string war, wiz;
    for (int level = 1; level <= 12; ++level) {
      war += std::to_string(level) + (level < 10 ? " 10 1 0\n" : " 0 0 3\n");
      wiz += std::to_string(level) + " 4 1 0\n";
    }
    Attach2DA("HPWAR", "0", "SIDES ROLLS MODIFIER", war + "13 10 1 5\n");
    Attach2DA("HPWIZ", "0", "SIDES ROLLS MODIFIER", wiz);
    Attach2DA("HPKEN", "0", "SIDES ROLLS MODIFIER", "1 12 1 0\n2 12 1 0\n");
    Attach2DA("HPCONBon", "0", "WARRIOR OTHER MIN_ROLL", "16 2 1 1\n18 2 1 3\n");
  }
  void TearDown() override { vortan::SetCharacterRuleServices(previous_); }
  vortan::CharacterRuleServices* previous_ = nullptr;
  RulesResources res_;
  OptionServices services_;
};

}  // namespace vortan::testing
