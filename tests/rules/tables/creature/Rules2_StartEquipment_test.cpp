// Starting equipment of creatures: table cells to items in slots, the selected weapon, the backpack; starting gold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/Rules2StartEquipmentFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"
#include "creature/ButtonData.h"
#include "creature/CreatureRules.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/RecordsFixture.h"

namespace {

using namespace vortan::testing;

class PartyGame : public CMerGame {
 public:
  // The party members' IDs (issued by the registry); each stands in slot 0.
  int32_t GetCharacterSlot(int32_t objectId) const override {
    return objectId == member || objectId == member2 ? 0 : -1;
  }
  int32_t member = -2;
  int32_t member2 = -2;
};

// A 25StWeap table of 60 columns and 21 rows from (column, row) -> cell.
std::string StartTable(const std::map<std::pair<int, int>, std::string>& cells) {
  std::string columns, rows;
  for (int x = 0; x < 60; ++x) columns += "C" + std::to_string(x) + " ";
  for (int y = 0; y <= 20; ++y) {
    rows += "R" + std::to_string(y);
    for (int x = 0; x < 60; ++x) {
      auto it = cells.find({x, y});
      rows += " " + (it == cells.end() ? std::string("*") : it->second);
    }
    rows += "\n";
  }
  return rows;
}

// The item in a slot of the creature, and its first count.
CItemInstance* Slot(CGameSprite& c, int slot) {
  return vortan::GetItemCreatureServices().Fields(c).slots[slot];
}
uint16_t Count(CItemInstance* item) {
  ItemFileRecord r;
  item->GetFileRecord(r);
  return r.usage[0];
}

TEST_F(Rules2StartEquipment, ItemsGoToTheirSlotsTheWeaponAndTheBackpack) {
  Attach2DA("25StWeap", "*", [] {
    std::string c;
    for (int x = 0; x < 60; ++x) c += "C" + std::to_string(x) + " ";
    return c;
  }(), StartTable({{{4, 0}, "HELM01"}, {{4, 1}, "MISSING"}, {{4, 3}, "POTN01,5"}, {{4, 8}, "RING01,"},
                   {{4, 17}, "BELT01"}, {{4, 19}, "SWORD01"}, {{4, 20}, "ARROW01,20"}, {{3, 19}, "STAFF01"},
                   {{53, 0}, "RING01"}}));
  CGameRules rules;
  PartyGame game;
  rules.SetGame(&game);
  TestCreature fighter(80, 1, 2);
  game.member = fighter.sprite.m_id;
  CGameSprite& c = fighter.sprite;
  rules.GiveStartingEquipment(c, false);

  ASSERT_TRUE(Slot(c, 1));
  EXPECT_TRUE(Slot(c, 1)->GetResRef() == "HELM01");
  EXPECT_TRUE(Slot(c, 1)->GetFlags() & CItemInstance::kIdentified);
  ASSERT_TRUE(Slot(c, 0));
  EXPECT_EQ(Count(Slot(c, 0)), 1);  // an empty count is one
  EXPECT_FALSE(Slot(c, 9));         // the missing item's row is skipped
  ASSERT_TRUE(Slot(c, 35));
  EXPECT_TRUE(Slot(c, 35)->GetResRef() == "SWORD01");
  vortan::CreatureRuleFields& f = vortan::GetCharacterRuleServices().Fields(c);
  EXPECT_EQ(f.selectedWeapon, 35);
  EXPECT_EQ(f.selectedWeaponAbility, 0);
  ASSERT_TRUE(f.hasQuickWeapon[0]);
  EXPECT_TRUE(f.quickWeapons[0].item == "SWORD01");
  EXPECT_EQ(f.quickWeapons[0].slot, 35);
  // Rows 3 and 17 and those from 20 on go to the backpack in row order.
  ASSERT_TRUE(Slot(c, 18) && Slot(c, 19) && Slot(c, 20));
  EXPECT_TRUE(Slot(c, 18)->GetResRef() == "POTN01");
  EXPECT_EQ(Count(Slot(c, 18)), 5);
  EXPECT_TRUE(Slot(c, 19)->GetResRef() == "BELT01");
  EXPECT_TRUE(Slot(c, 20)->GetResRef() == "ARROW01");
  EXPECT_EQ(Count(Slot(c, 20)), 20);

  // A second time the slots are taken: everything joins the backpack.
  rules.GiveStartingEquipment(c, false);
  EXPECT_TRUE(Slot(c, 21)->GetResRef() == "HELM01");
  EXPECT_TRUE(Slot(c, 25)->GetResRef() == "SWORD01");
  // The common column for every class.
  rules.GiveStartingEquipment(c, true);
  EXPECT_TRUE(Slot(c, 27)->GetResRef() == "RING01");
  vortan::GetCharacterRuleServices().Forget(c);

  // A fighter turned mage is equipped from the mage's column.
  TestCreature dual(80, 1, 7);
  game.member2 = dual.sprite.m_id;
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  rules.GiveStartingEquipment(dual.sprite, false);
  ASSERT_TRUE(Slot(dual.sprite, 35));
  EXPECT_TRUE(Slot(dual.sprite, 35)->GetResRef() == "STAFF01");
  vortan::GetCharacterRuleServices().Forget(dual.sprite);

  // Outside the party no slot is asked for: all of it goes to the backpack,
  // and what the backpack cannot hold is dropped at the creature's feet.
  TestCreature stranger(81, 1, 2);
  CItemInstance filler(CResRef("RING01"), 1, 0, 0, 0, 0);
  for (int s = vortan::kFirstBackpackSlot; s < vortan::kLastBackpackSlot; ++s)
    vortan::GetItemCreatureServices().Fields(stranger.sprite).slots[s] = &filler;
  rules.GiveStartingEquipment(stranger.sprite, false);
  EXPECT_FALSE(Slot(stranger.sprite, 1));
  EXPECT_FALSE(Slot(stranger.sprite, 35));
  EXPECT_TRUE(Slot(stranger.sprite, 33)->GetResRef() == "HELM01");
  EXPECT_EQ(vortan::GetCharacterRuleServices().Fields(stranger.sprite).droppedAtFeet.size(), 5u);
  vortan::GetCharacterRuleServices().Forget(stranger.sprite);
  rules.SetGame(nullptr);
}

TEST(Rules2StartingGold, ADieOfFewerThanOneSideDrawsNothing) {
  RulesResources res;
  Attach2DA("StrtGold", "0", "SIDES ROLLS MODIFIER MULTIPLIER", "FIGHTER 0 3 2 10\nMAGE -4 2 1 1\nTHIEF 1 2 0 1\n");
  CGameRules rules;
  TestCreature fighter(85, 1, 2), mage(86, 1, 1), thief(87, 1, 4);
  vortan::SeedRand15(3);
  EXPECT_EQ(rules.RollStartingGold(fighter.sprite), 90);  // 3 x (0 + 1 + 2) x 10
  for (int i = 0; i < 20; ++i) ASSERT_EQ(rules.RollStartingGold(mage.sprite), 4);  // -4 sides: 2 x (0 + 1 + 1)
  EXPECT_EQ(rules.RollStartingGold(thief.sprite), 2);  // a one-sided die always gives 1
}

}  // namespace

namespace {

using namespace vortan::testing;

// The creature's own services: the items land in the creature's slots and
// backpack, the weapon is the creature's selection and its button the
// creature's quick weapon.
TEST_F(Rules2StartEquipment, TheCreatureServicesFillTheCreatureItself) {
  vortan::SetCharacterRuleServices(&vortan::CreatureCharacterRuleServices());
  AttachItem("HELM01", R"({"type": 2})");
  Attach2DA("ITEMTYPE", "-1", "SLOT", "2 1\n20 35\n");
  AttachItem("SWORD01", R"({"type": 20, "abilities": [{"type": 1, "location": 1, "melee": [5, 5, 90]}]})");
  Attach2DA("25StWeap", "*", [] {
    std::string c;
    for (int x = 0; x < 60; ++x) c += "C" + std::to_string(x) + " ";
    return c;
  }(), StartTable({{{4, 0}, "HELM01"}, {{4, 3}, "POTN01,5"}, {{4, 19}, "SWORD01"}, {{4, 20}, "ARROW01,20"}}));
  CGameRules rules;
  PartyGame game;  // before the creature: a new game object empties the registry
  TestCreature fighter(80, 1, 2);
  CGameSprite& c = fighter.sprite;
  // Without a game the creature stands in no party: everything is packed,
  // nothing is selected.
  rules.GiveStartingEquipment(c, false);
  const char* packed[] = {"HELM01", "POTN01", "SWORD01", "ARROW01"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(c.m_equipment[vortan::kFirstBackpackSlot + i]) << i;
    EXPECT_TRUE(c.m_equipment[vortan::kFirstBackpackSlot + i]->GetResRef() == packed[i]) << i;
    EXPECT_EQ(Slot(c, vortan::kFirstBackpackSlot + i), c.m_equipment[vortan::kFirstBackpackSlot + i].get());
  }
  EXPECT_FALSE(c.m_equipment[vortan::kSelectedWeaponSlot]);
  c.m_equipment.RemoveAll(false);

  // In the party the slots are the creature's own, and the sword is its
  // selected weapon and first quick weapon.
  rules.SetGame(&game);
  game.member = c.m_id;
  game.m_nPartySize = 1;
  game.m_portraitOrder[0] = c.m_id;
  rules.GiveStartingEquipment(c, false);
  ASSERT_TRUE(c.m_equipment[1]);
  EXPECT_TRUE(c.m_equipment[1]->GetResRef() == "HELM01");
  ASSERT_TRUE(c.m_equipment[vortan::kSelectedWeaponSlot]);
  EXPECT_TRUE(c.m_equipment[vortan::kSelectedWeaponSlot]->GetResRef() == "SWORD01");
  EXPECT_EQ(c.m_selectedWeapon, vortan::kSelectedWeaponSlot);
  EXPECT_EQ(c.m_selectedWeaponAbility, 0);
  CButtonData quick;
  c.GetQuickWeaponButton(0, quick);
  EXPECT_EQ(quick.m_slot, vortan::kSelectedWeaponSlot);
  EXPECT_EQ(quick.m_index, 0);
  // The weapon's buttons are the creature's own list: its one weapon ability.
  std::vector<vortan::CreatureButton> buttons =
      vortan::GetCharacterRuleServices().BuildButtonList(c, vortan::kSelectedWeaponSlot);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].slot, vortan::kSelectedWeaponSlot);
  EXPECT_EQ(buttons[0].ability, 0);
  EXPECT_TRUE(buttons[0].item == "SWORD01");
  ASSERT_TRUE(c.m_equipment[vortan::kFirstBackpackSlot]);
  EXPECT_TRUE(c.m_equipment[vortan::kFirstBackpackSlot]->GetResRef() == "POTN01");
  EXPECT_EQ(Count(c.m_equipment[vortan::kFirstBackpackSlot].get()), 5);
  // The last backpack slot is used too; past it, with no ground under the
  // creature, the item is kept aside rather than lost.
  for (int s = vortan::kFirstBackpackSlot; s < vortan::kLastBackpackSlot; ++s)
    if (!c.m_equipment[s]) c.m_equipment[s] = std::make_unique<CItemInstance>(CResRef("RING01"), 1, 0, 0, 0, 0);
  vortan::GetCharacterRuleServices().AddToInventory(c, std::make_unique<CItemInstance>(CResRef("HELM01"), 1, 0, 0, 0, 0));
  ASSERT_TRUE(c.m_equipment[vortan::kLastBackpackSlot]);
  EXPECT_TRUE(c.m_equipment[vortan::kLastBackpackSlot]->GetResRef() == "HELM01");
  vortan::GetCharacterRuleServices().AddToInventory(c, std::make_unique<CItemInstance>(CResRef("BELT01"), 1, 0, 0, 0, 0));
  ASSERT_EQ(vortan::GetCharacterRuleServices().Fields(c).owned.size(), 1u);
  EXPECT_TRUE(vortan::GetCharacterRuleServices().Fields(c).owned[0]->GetResRef() == "BELT01");
  c.m_equipment.RemoveAll(false);
  vortan::GetCharacterRuleServices().Forget(c);
  rules.SetGame(nullptr);
}

}  // namespace
