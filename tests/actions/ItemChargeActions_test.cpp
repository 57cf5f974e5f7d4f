// The clean-up after an item ability used its last charge: vanishing items, replacements, the weapon choice and the out-of-charges trigger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/CombatFixture.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr int16_t kOutOfCharges = 0x0009;

struct ChargeWorld : CombatWorld {
  ChargeWorld() {
    // Ability 0 of each: 3 charges; the wand becomes U7DUD when drained,
    // the rod has no replacement, the stone is left as it is (behaviour 0).
    static const Bytes wand = GenerateRecord("itm", R"({"type": 35, "replacement": "U7DUD",
        "abilities": [{"type": 3, "max_charges": 3, "depletion": 2}]})");
    static const Bytes rod = GenerateRecord("itm", R"({"type": 35,
        "abilities": [{"type": 3, "max_charges": 3, "depletion": 2}]})");
    static const Bytes orb = GenerateRecord("itm", R"({"type": 35,
        "abilities": [{"type": 3, "max_charges": 3, "depletion": 1}]})");
    static const Bytes stone = GenerateRecord("itm", R"({"type": 35,
        "abilities": [{"type": 3, "max_charges": 3, "depletion": 0}]})");
    static const Bytes dud = GenerateRecord("itm", R"({"type": 35})");
    AttachBytes("U7WAND", 1005, wand);
    AttachBytes("U7ROD", 1005, rod);
    AttachBytes("U7ORB", 1005, orb);
    AttachBytes("U7STONE", 1005, stone);
    AttachBytes("U7DUD", 1005, dud);
    c = Fighter(100, 100);
  }
  // The out-of-charges triggers posted to the creature, by the name each
  // carries.
  std::vector<std::string> Told() const {
    std::vector<std::string> out;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get());
          t != nullptr && t->m_trigger == kOutOfCharges && t->m_target == c->m_id)
        out.push_back(t->m_string1.GetString());
    return out;
  }
  CItemInstance* Put(int slot, const char* name, uint16_t uses) {
    // Made with the count: setting it would clamp 0xFFFF (unset) to 0.
    c->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), uses, 1, 1, 0, 0);
    return c->m_equipment[slot].get();
  }
  FightingCreature* c = nullptr;
};

TEST(ItemCharge, DrainedItemsVanishTurnIntoTheirReplacementOrStay) {
  struct Case {
    const char* item;
    uint16_t uses;
    bool acted;
    const char* after;  // the slot's item afterwards, "" empty
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"U7WAND", 0, true, "U7DUD", {"U7DUD"}}, {"U7ROD", 0, true, "", {"U7ROD"}},
      {"U7ORB", 0, true, "", {"U7ORB"}},       {"U7ORB", 0xFFFF, true, "", {"U7ORB"}},
      {"U7STONE", 0, true, "U7STONE", {"U7STONE"}}, {"U7WAND", 1, false, "U7WAND", {}},
      {"U7ROD", 0xFFFF, false, "U7ROD", {}},
  };
  for (const Case& k : cases) {
    ChargeWorld w;
    w.Put(20, k.item, k.uses);
    EXPECT_EQ(w.c->UseItemCharge(20, 0), k.acted) << k.item << " " << k.uses;
    const CItemInstance* now = w.c->m_equipment[20].get();
    EXPECT_EQ(now != nullptr ? std::string(now->GetResRef().ToString().GetString()) : std::string(), k.after)
        << k.item << " " << k.uses;
    EXPECT_EQ(w.Told(), k.told) << k.item << " " << k.uses;
  }
}

TEST(ItemCharge, AnEmptySlotOrAMissingAbility) {
  ChargeWorld w;
  EXPECT_TRUE(w.c->UseItemCharge(21, 0));
  EXPECT_TRUE(w.c->UseItemCharge(-1, 0));
  EXPECT_TRUE(w.c->UseItemCharge(39, 0));
  EXPECT_EQ(w.Told(), (std::vector<std::string>{"", "", ""}));
  // Another ability index names the item; index 0 of an item without
  // abilities takes it away without a trigger.
  w.Put(20, "U7DUD", 0);
  EXPECT_TRUE(w.c->UseItemCharge(20, 2));
  EXPECT_NE(w.c->m_equipment[20], nullptr);
  EXPECT_TRUE(w.c->UseItemCharge(20, 0));
  EXPECT_EQ(w.c->m_equipment[20], nullptr);
  EXPECT_EQ(w.Told(), (std::vector<std::string>{"", "", "", "U7DUD"}));
}

TEST(ItemCharge, SpentArrowsOfTheSelectedSlotReloadTheBow) {
  ChargeWorld w;
  CombatWorld::Give(*w.c, 35, "W_BOW");
  w.Put(11, "W_ARRWD", 0);
  CombatWorld::Give(*w.c, 12, "W_ARRQ");
  w.c->m_selectedWeapon = 11;
  w.c->m_selectedWeaponAbility = 0;
  ASSERT_EQ(w.c->FindLauncherSlot(11, 0), 35);
  EXPECT_TRUE(w.c->UseItemCharge(11, 0));
  EXPECT_EQ(w.c->m_equipment[11], nullptr);
  // The bow's button now shoots the other arrows.
  EXPECT_EQ(w.c->m_quickWeapons[0].m_slot, 12);
  EXPECT_EQ(w.Told(), std::vector<std::string>{"W_ARRWD"});
}

// Arrows of item flag 0x40 reload the bow only while the game object lets
// them.
TEST(ItemCharge, FlaggedArrowsReloadOnlyWhenTheGameAllowsThem) {
  for (uint8_t allowed : {0, 1}) {
    ChargeWorld w;
    w.game.m_bRestrictedAmmoAllowed = allowed;
    CombatWorld::Give(*w.c, 35, "W_BOW");
    w.Put(11, "W_ARRWD", 0);
    CombatWorld::Give(*w.c, 12, "W_ARRFL");
    w.c->m_selectedWeapon = 11;
    w.c->m_selectedWeaponAbility = 0;
    EXPECT_TRUE(w.c->UseItemCharge(11, 0));
    EXPECT_EQ(w.c->m_quickWeapons[0].m_slot == 12, allowed == 1) << int(allowed);
  }
}

}  // namespace
}  // namespace vortan::testing
