// Item use and equip checks: class and race bars, statistic 191, slot rules, exclusions and the equipment swap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "area/AreaTestSupport.h"
#include "effects/CActiveEffect.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "game/GameTestSupport.h"
#include "game/ItemSlotsTestSupport.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// Checks which items a creature may use, equip or take off, against item files generated for the
// suite. The fixture puts one level-5 creature of class 2 with strength 15 into party slot 0;
// tests arrange its equipment through Slot and then question the game's checks or try a real swap.
// A refusal shows in the return value and as a message number in strref, so both are compared.
// Items from Make belong to the fixture's list even while a slot refers to them, which is why
// teardown has to separate the two before the creature goes.
class ItemChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    dimmShutdownResources();
    game = std::make_unique<CMerGame>();
    b = std::make_unique<AreaBuilder>();
    // A header and a default but no rows, so each lookup in this table yields the default -1.
    game->m_rules.Table(RuleTable::ITEMTYPE).LoadText("2DA V1.0\n-1\n SLOT\n");
    // The default 0 means no exclusion group; the two rings and the amulet share group 1.
    game->m_rules.Table(RuleTable::itemexcl).LoadText("2DA V1.0\n0\n VALUE\nRINGX 1\nRINGY 1\nAMULX 1\n");
    c = b->Creature(100, 100);
    EXPECT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    CScriptObjectSpec spec = c->GetAIType();
    spec.m_Class = 2;  // fighter
    spec.m_Race = 1;
    c->SetObjectSpec(spec, 0);
    c->m_derivedStats.m_nLevel1 = 5;
    c->m_derivedStats.m_nSTR = 15;
    for (const auto& [name, bytes] : Generated()) AttachBytes(name, 1005, bytes);
  }
  // The item files, made once for the suite (the generator is slow next to
  // the tests).
  static const std::vector<std::pair<std::string, Bytes>>& Generated() {
    // The lambda runs on the first call only. The vector is never deleted, so the returned
    // reference stays valid for every later test.
    static const auto* files = [] {
      auto* out = new std::vector<std::pair<std::string, Bytes>>;
      for (const auto& [name, spec] : std::vector<std::pair<std::string, std::string>>{
             {"SWORD", R"({"type": 20, "flags": 4, "abilities": [{"type": 1}]})"},
             {"BOW", R"({"type": 15, "flags": 6, "abilities": [{"type": 4}]})"},
             {"BOW2", R"({"type": 15, "flags": 6, "abilities": [{"type": 4}]})"},
             {"ELFBLADE", R"({"type": 20, "flags": 4, "usability": 8388608, "min_level": 9})"},
             {"HEAVY", R"({"type": 20, "flags": 4, "min_str": 18})"},
             {"PLATE", R"({"type": 2, "flags": 4})"},
             {"CURSED", R"({"type": 1, "flags": 20})"},
             {"RINGX", R"({"type": 10, "flags": 4})"},
             {"RINGY", R"({"type": 10, "flags": 4})"},
             {"AMULX", R"({"type": 1, "flags": 4})"},
             // Identification asked on the item's flags, or on its first ability's word.
             {"POTFLAG", R"({"type": 9, "flags": 260, "lore": 10, "abilities": [{"type": 3}]})"},
             {"POTABIL", R"({"type": 9, "flags": 4, "lore": 10, "abilities": [{"type": 3, "type_high": 1}]})"},
             {"GREAT", R"({"type": 20, "flags": 6})"},
             {"NOTHIEF", R"({"type": 20, "flags": 4, "usability": 2048})"},
             {"NOMAGE", R"({"type": 20, "usability": 1024})"},
             {"NOCOMBO", R"({"type": 20, "usability": 64})"},
           })
        out->emplace_back(name, GenerateRecord("itm", spec));
      return out;
    }();
    return *files;
  }
  void TearDown() override {
    // Has to run while the creature exists, and b owns it. Equipment slots and the items list both
    // hold instances through unique_ptr, so an instance left in both would be deleted twice.
    SlotRef::ReleaseBorrowed(*c, items);
    b.reset();
    game.reset();
    dimmShutdownResources();
  }
  // The returned pointer stays good while items grows, because the vector moves its unique_ptrs
  // and not the instances. Pass flags 0 for an unidentified item.
  CItemInstance* Make(const char* name, uint32_t flags = CItemInstance::kIdentified) {
    items.push_back(std::make_unique<CItemInstance>(CResRef(name), 1, 0, 0, 0, flags));
    return items.back().get();
  }
  // Returns a proxy for the slot: assigning equips directly, without asking the checks under test,
  // and comparing reads what is there.
  SlotRef Slot(int s) { return SlotRef(*c, s, items); }

  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> b;
  // Not owned here; it dies with the area builder.
  StubCreature* c = nullptr;
  std::vector<std::unique_ptr<CItemInstance>> items;
};

// Creature flags add the bit of a second class to the class's own. Class 6 alone gives 0x100000,
// and flag 0x200 adds class 2's 0x800 to make 0x100800. Class 18 with flag 0x400 gives 0x400 +
// 0x800 = 0xC00. Class 0 gets nothing even with both flags set.
TEST_F(ItemChecks, ClassBitsByClassAndCreatureFlags) {
  struct Case {
    uint8_t cls;
    uint32_t flags;
    uint32_t bits;
  } cases[] = {{1, 0, 0x40000},   {19, 0, 0x40000}, {2, 0, 0x800},          {6, 0, 0x100000},
               {6, 0x200, 0x100800}, {12, 0x400, 0x200800}, {18, 0x400, 0xC00}, {18, 0, 0x400},
               {11, 0, 0x40000000}, {21, 0, 0x40000000}, {20, 0, 0x20000000}, {22, 0, 0}, {0, 0x600, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(CMerGame::GetClassUsabilityBit(k.cls, 0xFFFFFFFF, k.flags), k.bits) << int(k.cls);

  // A class-6 creature with flag 0x200 is refused items that bar bit 0x800.
  CScriptObjectSpec spec = c->GetAIType();
  spec.m_Class = 6;
  c->SetObjectSpec(spec, 0);
  uint32_t strref = 0;
  // The item's usability 2048 is 0x800, which does not meet class 6's own bit 0x100000.
  EXPECT_EQ(game->CanUseItem(*c, Make("NOTHIEF"), strref), 1);
  c->m_dwFlags = 0x200;
  EXPECT_EQ(game->CanUseItem(*c, Make("NOTHIEF"), strref), 0);
  EXPECT_EQ(strref, 0xF00029u);
}

// After the item come the combined id, the first and second class, and whether the second counts
// as active. An item is barred when its usability word contains a class's bit: 1024 is 0x400 for
// class 18, 64 is 0x40 for the combined id 5.
TEST_F(ItemChecks, DualClassRules) {
  // NOMAGE bars class 18's bit, NOCOMBO class 5's.
  uint32_t strref = 0;
  // Combined id 5 made of classes 18 and 2: the combined bar always refuses.
  EXPECT_EQ(game->CanClassUseItem(Make("NOCOMBO"), 5, 18, 2, 1, strref, 0), 0);
  EXPECT_EQ(strref, 0xF00029u);
  // The first class barred: refused until the second class counts as active.
  EXPECT_EQ(game->CanClassUseItem(Make("NOMAGE"), 7, 18, 2, 0, strref, 0), 0);
  // With the second class active only class 2's 0x800 matters, and NOMAGE does not bar it.
  EXPECT_EQ(game->CanClassUseItem(Make("NOMAGE"), 7, 18, 2, 1, strref, 0), 1);
  // An allowed item overwrites the reason left by the refusal before it.
  EXPECT_EQ(strref, 0xFFFFFFFFu);
  // A single class passes its own id three times and has no second class to fall back on.
  EXPECT_EQ(game->CanClassUseItem(Make("NOMAGE"), 18, 18, 18, 0, strref, 0), 0);
  // No item at all counts as usable.
  EXPECT_EQ(game->CanClassUseItem(nullptr, 18, 18, 18, 0, strref, 0), 1);
}

TEST_F(ItemChecks, Statistic191OverridesBarsButNotTheSwapsMinimums) {
  CScriptObjectSpec spec = c->GetAIType();
  spec.m_Race = 2;  // barred by 0x00800000
  c->SetObjectSpec(spec, 0);
  uint32_t strref = 0;
  EXPECT_EQ(game->CanUseItem(*c, Make("ELFBLADE"), strref), 0);
  EXPECT_EQ(strref, 0xF00029u);
  c->m_derivedStats.m_nSTR = 15;
  ASSERT_TRUE(c->m_derivedStats.SetStat(191, 1));
  EXPECT_EQ(game->CanUseItem(*c, Make("ELFBLADE"), strref), 1);
  EXPECT_EQ(strref, 0xF00029u);  // the reason stays
  // Party slot 0 is the fixture's creature, so the override holds through this entry as well.
  EXPECT_EQ(game->CanPartyMemberUseItem(0, Make("ELFBLADE"), strref), 1);
  // The party has one member, so slot 3 is empty and is refused with a reason of its own.
  EXPECT_EQ(game->CanPartyMemberUseItem(3, Make("ELFBLADE"), strref), 0);
  EXPECT_EQ(strref, 0xF00047u);

  CItemInstance* hand = Make("ELFBLADE");
  // Statistic 191 lifts the race bar, so the swap gets as far as the item's minimum level.
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 35, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF00037u);  // level 5 of the 9 it needs
  hand = Make("HEAVY");
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 35, hand, strref, 1, 0, nullptr), 0u);
  // Strength 15 against the 18 the item needs.
  EXPECT_EQ(strref, 0xF00038u);
  EXPECT_EQ(Slot(35), nullptr);
}

TEST_F(ItemChecks, SlotRulesAndExclusions) {
  uint32_t strref = 0;
  // BOW carries the same flags as GREAT, yet in slot 9 it gets the reason PLATE gets in slot 0.
  // The wrong-kind reason therefore wins over the one that GREAT receives.
  struct Case {
    int16_t slot;
    const char* item;
    uint32_t reason;  // -1 allowed
  } cases[] = {{35, "SWORD", 0xFFFFFFFF}, {1, "PLATE", 0xFFFFFFFF}, {0, "PLATE", 0xF0004B},
               {10, "SWORD", 0xF0004B},   {39, "SWORD", 0xF00028},  {9, "GREAT", 0xF00013}, {9, "BOW", 0xF0004B},
               {20, "PLATE", 0xFFFFFFFF}, {7, "RINGX", 0xFFFFFFFF}};
  for (const Case& k : cases) {
    EXPECT_EQ(game->CanEquipItemInSlot(*c, k.slot, Make(k.item), strref), k.reason == 0xFFFFFFFF ? 1 : 0)
        << k.slot << " " << k.item;
    // The reason is written on every call here, 0xFFFFFFFF when allowed, so no row sees the reason
    // of the row before.
    EXPECT_EQ(strref, k.reason) << k.slot << " " << k.item;
  }
  // A second bow beside one already in a weapon slot.
  Slot(35) = Make("BOW");
  // BOW2 is another file of the same item type, so the rule goes by kind and not by name.
  EXPECT_EQ(game->CanEquipItemInSlot(*c, 36, Make("BOW2"), strref), 0);
  EXPECT_EQ(strref, 0xF00031u);
  CItemInstance* hand = Make("BOW2");
  // The swap applies the same rule, and slot 36 stays empty.
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 36, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF00031u);
  EXPECT_EQ(Slot(36), nullptr);

  // Excluded rings, and an excluded ring against an excluded amulet.
  Slot(7) = Make("RINGX");
  // Here 1 means a conflict, the reverse of the Can... checks, where 1 means allowed.
  EXPECT_EQ(game->CheckItemExclusion(*c, 8, Make("RINGY"), strref), 1);
  EXPECT_EQ(strref, 0xF003CFu);
  // The group crosses item types: the ring in slot 7 keeps out an amulet meant for slot 0.
  EXPECT_EQ(game->CheckItemExclusion(*c, 0, Make("AMULX"), strref), 1);
  EXPECT_EQ(game->CheckItemExclusion(*c, 7, Make("RINGY"), strref), 0);  // its own slot does not count
  // SWORD has no row in the exclusion table, so it falls to the default 0 and conflicts with
  // nothing.
  EXPECT_EQ(game->CheckItemExclusion(*c, 8, Make("SWORD"), strref), 0);
  hand = Make("AMULX");
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 0, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF003CFu);
}

TEST_F(ItemChecks, SwapRefusalsOfBattleAndCurses) {
  uint32_t strref = 0;
  Slot(1) = Make("PLATE");
  b->area->m_nBattleCountdown = 10;
  c->m_pArea = b->area.get();
  CItemInstance* hand = nullptr;
  // The hand is empty, so this is a pure removal.
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 1, hand, strref, 1, 0, nullptr), 0u);  // even taking it off
  EXPECT_EQ(strref, 0xF0002Bu);
  b->area->m_nBattleCountdown = -45;
  // At -45 the same call succeeds; the armour comes out through the hand reference and the slot is
  // left empty.
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 1, hand, strref, 1, 0, nullptr), 1u);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(Slot(1), nullptr);

  // CURSED differs from AMULX only by the flag bit 0x10 (20 is 16 + 4), and it starts
  // unidentified.
  Slot(0) = Make("CURSED", 0);
  hand = nullptr;
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 0, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF0003Du);
  // The failed removal still changes the item: it becomes identified.
  EXPECT_TRUE(Slot(0)->GetFlags() & CItemInstance::kIdentified);
  EXPECT_EQ(hand, nullptr);

  // Sword, slot and creature would pass otherwise, so the refusal below comes from this state
  // alone.
  c->SetState(0x800);
  hand = Make("SWORD");
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 35, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF00382u);
}

// Both potions are unidentified and differ only in where the 0x100 stands: POTFLAG has it in the
// file flags (260 is 256 + 4), POTABIL in the high byte of its first ability's type word.
TEST_F(ItemChecks, QuickItemIdentificationBitsDifferBetweenTheChecks) {
  uint32_t strref = 0;
  // Unidentified, the item-file flag 0x100: the slot check refuses, the swap
  // (which reads the ability's word) lets it in.
  EXPECT_EQ(game->CanEquipItemInSlot(*c, 15, Make("POTFLAG", 0), strref), 0);
  EXPECT_EQ(strref, 0xF0003Cu);
  CItemInstance* hand = Make("POTFLAG", 0);
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 15, hand, strref, 1, 0, nullptr), 1u);
  EXPECT_NE(Slot(15), nullptr);
  // The ability's 0x100: the other way round.
  EXPECT_EQ(game->CanEquipItemInSlot(*c, 16, Make("POTABIL", 0), strref), 1);
  hand = Make("POTABIL", 0);
  EXPECT_EQ(game->SwapEquipmentSlotItem(0, 16, hand, strref, 1, 0, nullptr), 0u);
  EXPECT_EQ(strref, 0xF0003Cu);
  // An identified item of the wrong kind is still refused in slot 17.
  EXPECT_EQ(game->CanEquipItemInSlot(*c, 17, Make("SWORD"), strref), 0);
}

// Effects forbid items: one by name (opcode 180) and one type (181 with
// parameter 2 of 0), each refused with the effect's message; list B (181
// with another parameter 2) is not the slot check's.
TEST_F(ItemChecks, EffectsForbidAnItemByNameAndATypeWithTheirMessage) {
  // The parameters change meaning with the opcode. For 180 the resource names the item and p1 is
  // the message; for 181 p1 is the item type and special is the message.
  auto add = [&](uint16_t opcode, uint32_t p1, uint32_t p2, const char* resource, uint32_t special) {
    CActiveEffect* e = vortan::NewEffect(opcode);
    e->m_param1 = p1, e->m_param2 = p2, e->m_resource = CResRef(resource), e->m_special = special;
    e->m_duration = 1000;
    c->m_timedEffects.AddTail(e);
  };
  add(180, 501, 0, "SWORD", 0);
  add(181, 15, 0, "", 502);
  // Type 2 is PLATE's, but the parameter of 1 sends it to list B, so PLATE stays allowed in the
  // cases below.
  add(181, 2, 1, "", 503);
  c->m_tempStats = c->m_derivedStats;
  c->m_bStatsLive = 0;
  // The effects were put straight into the list, so the derived statistics are rebuilt before the
  // checks run. The live flag is down only for the rebuild.
  c->RebuildDerivedStats();
  c->m_bStatsLive = 1;
  uint32_t strref = 0;
  const struct {
    int16_t slot;
    const char* item;
    uint32_t reason;
  } cases[] = {{35, "SWORD", 501}, {35, "BOW", 502}, {1, "PLATE", 0xFFFFFFFF}, {35, "GREAT", 0xFFFFFFFF}};
  // GREAT shares type 20 with SWORD but is allowed, because opcode 180 bars one item name and not
  // its type.
  for (const auto& k : cases) {
    EXPECT_EQ(game->CanEquipItemInSlot(*c, k.slot, Make(k.item), strref), k.reason == 0xFFFFFFFF ? 1 : 0) << k.item;
    EXPECT_EQ(strref, k.reason) << k.item;
  }
  EXPECT_EQ(game->CanPartyMemberUseItem(0, Make("BOW"), strref, 0), 0);
  // The ban by type reaches this check, while the ban by name does not: the same SWORD was refused
  // for slot 35 above.
  EXPECT_EQ(game->CanPartyMemberUseItem(0, Make("SWORD"), strref, 0), 1);
}

TEST_F(ItemChecks, TheRulesSeamPlacesThroughTheGamesChecks) {
  CharacterRuleServices& rules = GetCharacterRuleServices();
  CItemInstance plate(CResRef("PLATE"), 1, 0, 0, 0, 1);
  EXPECT_FALSE(rules.MayPlaceInSlot(game.get(), 0, plate, 0));  // armour is no amulet
  EXPECT_TRUE(rules.MayPlaceInSlot(game.get(), 0, plate, 1));
  EXPECT_FALSE(rules.MayPlaceInSlot(game.get(), 4, plate, 1));   // no such member
  EXPECT_TRUE(rules.MayPlaceInSlot(nullptr, 4, plate, 1));       // no game: any slot
  auto item = std::make_unique<CItemInstance>(CResRef("PLATE"), 1, 0, 0, 0, 1);
  // Kept for the comparison below, since a successful placement empties the unique_ptr.
  CItemInstance* raw = item.get();
  ASSERT_TRUE(rules.PlaceInSlot(game.get(), 0, *c, item, 1));
  EXPECT_EQ(item, nullptr);
  // The slot holds the very object passed in, not a copy. It was not made by Make, so the
  // fixture's items list does not own it.
  EXPECT_EQ(Slot(1), raw);
  // Called here because the creature still exists; TearDown destroys it.
  rules.Forget(*c);
}

}  // namespace
}  // namespace vortan::testing
