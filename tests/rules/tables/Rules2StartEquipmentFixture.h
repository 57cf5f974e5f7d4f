// The starting equipment tests' fixture, shared by the rule tests and their creature tests: items and slot services.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "rules/records/CItemInstance.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {

// The table walk is what these tests read: the game's slot checks (which
// want item files and a party) give way to placing into any empty slot.
class AnySlotServices : public vortan::CharacterRuleServices {
 public:
  bool MayPlaceInSlot(const CMerGame*, int32_t, CItemInstance&, int32_t) override { return true; }
  bool PlaceInSlot(const CMerGame*, int32_t, CGameSprite& creature, std::unique_ptr<CItemInstance>& item,
                   int32_t slot) override {
    if (!IsSlotEmpty(creature, slot)) return false;
    vortan::GetItemCreatureServices().Fields(creature).slots[slot] = item.get();
    Fields(creature).owned.push_back(std::move(item));
    return true;
  }
};

class Rules2StartEquipment : public ::testing::Test {
 protected:
  void TearDown() override { vortan::SetCharacterRuleServices(previous_); }
  void SetUp() override {
    previous_ = vortan::SetCharacterRuleServices(&anySlot_);
    for (const char* item : {"HELM01", "POTN01", "SWORD01", "ARROW01", "RING01", "STAFF01", "BELT01"})
      AttachText(item, 1005, "not read here");
  }
  RulesResources res_;
  AnySlotServices anySlot_;
  vortan::CharacterRuleServices* previous_ = nullptr;
};

}  // namespace vortan::testing
