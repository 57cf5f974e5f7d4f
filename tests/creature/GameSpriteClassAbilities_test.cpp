// Class abilities by level: the columns applied for gained levels, all or none, the fixed tables, the cell prefixes and the monk's fist.
#include <gtest/gtest.h>

#include "creature/StateFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Lists the spells in the order they were cast, so comparing with a vector checks the order as
// well as the names.
std::vector<std::string> Cast(const CGameSprite& c) {
  std::vector<std::string> names;
  for (const CResRef& r : c.m_spellsCastOnSelf) names.push_back(r.ToString().GetString());
  return names;
}

TEST(CreatureClassAbilities, AFighterMageReachingMageFiveGetsOnlyTheMageColumn) {
  StateWorld w;
  w.Table(RuleTable::CLABMA01, "2DA V1.0\n****\n 1 2 3 4 5\nA **** **** **** AP_C6MAGE4 AP_C6MAGE5\n");
  w.Table(RuleTable::CLABFI01, "2DA V1.0\n****\n 1 2 3 4 5\nA AP_C6FI1 **** **** AP_C6FI4 AP_C6FI5\n");
  StateCreature* c = w.MakeState();
  c->m_liveTypeAI.m_Class = 7;
  c->m_derivedStats.SetClassLevel(7, 1, 5);
  c->m_derivedStats.SetClassLevel(7, 2, 4);
  // The live record holds the new levels and the copy the old ones. Only the mage level differs, 4
  // against 5, so one mage column is due and no fighter column, although the fighter table has an
  // entry at level 4.
  CCreatureStats previous = c->m_derivedStats;
  previous.SetClassLevel(7, 1, 4);
  c->AddClassAbilitiesForLevels(previous, false);
  EXPECT_EQ(Cast(*c), std::vector<std::string>{"C6MAGE5"});
  // A level loss applies nothing either way.
  c->m_spellsCastOnSelf.clear();
  // The difference is now 5 - 6 = -1. AddClassAbilities takes a count of -1 as all levels, so a
  // loss must never reach it as a plain difference.
  previous.SetClassLevel(7, 1, 6);
  c->AddClassAbilitiesForLevels(previous, false);
  c->RemoveClassAbilitiesForLevels(previous);
  EXPECT_TRUE(Cast(*c).empty());
}

TEST(CreatureClassAbilities, LevelCountsAllNoneAndSome) {
  StateWorld w;
  w.Table(RuleTable::CLABFI01, "2DA V1.0\n****\n 1 2 3 4\nA AP_F1 AP_F2 AP_F3 AP_F4\nB **** AP_G2 **** ****\n");
  struct Case {
    int16_t n;
    std::vector<std::string> cast;
  } cases[] = {{-1, {"F1", "F2", "G2", "F3"}}, {0, {}}, {-2, {}}, {1, {"F3"}}, {2, {"F2", "G2", "F3"}}};
  // The count selects the last n levels up to the current one, here 3; -1 means all of them, while
  // 0 and -2 mean none. Columns are applied in level order and rows from top to bottom within
  // each, so 2 gives F2, G2, F3. F4 lies above the level and never appears.
  for (const Case& k : cases) {
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Class = 2;
    c->m_derivedStats.SetClassLevel(2, 2, 3);
    c->AddClassAbilities(2, k.n, false);
    EXPECT_EQ(Cast(*c), k.cast) << k.n;
  }
  // Not of the class: level 0, nothing.
  StateCreature* c = w.MakeState();
  c->m_liveTypeAI.m_Class = 1;
  c->AddClassAbilities(2, -1, false);
  EXPECT_TRUE(Cast(*c).empty());
}

TEST(CreatureClassAbilities, TheCreatureFlagPicksTheFixedRangerTable) {
  StateWorld w;
  w.Table(RuleTable::CLABRN01, "2DA V1.0\n****\n 1\nA AP_RN01\n");
  w.Table(RuleTable::CLABRN05, "2DA V1.0\n****\n 1\nA AP_RN05\n");
  // Both tables exist in both rounds, so only the flag 0x400 can decide which one is used.
  for (auto [flags, expect] : {std::pair{0x400u, "RN05"}, {0u, "RN01"}}) {
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Class = 12;
    c->m_baseStats.SetU32(F::kFlags, flags);
    c->m_derivedStats.SetClassLevel(12, 12, 1);
    c->AddClassAbilities(12, -1, false);
    EXPECT_EQ(Cast(*c), std::vector<std::string>{expect});
  }
}

TEST(CreatureClassAbilities, CellPrefixesCastGrantOrAreIgnored) {
  StateWorld w;
  // The granted spell must exist as a resource of level 2; the lookups below ask for it with level
  // index 1, counted from 0.
  AttachBytes("C6GRANT", 1006, GenerateRecord("spell", R"({"type": 1, "level": 2, "abilities": [{"level": 1}]})"));
  // The prefix is matched in either case: ap_ casts like AP_, GA_ grants a known spell, and the
  // XX_ cell has no effect.
  w.Table(RuleTable::CLABMA01, "2DA V1.0\n****\n 1\nA ap_C6SELF\nB GA_C6GRANT\nC XX_C6NONE\n");
  StateCreature* c = w.MakeState();
  c->m_liveTypeAI.m_Class = 1;
  c->m_derivedStats.SetClassLevel(1, 1, 1);
  c->AddClassAbilities(1, -1, true);
  EXPECT_EQ(Cast(*c), std::vector<std::string>{"C6SELF"});
  EXPECT_EQ(c->FindKnownWizardSpellIndex(CResRef("C6GRANT"), 1), 0);
  // One feedback entry for the whole call, not one for each cell.
  EXPECT_EQ(c->m_stateFeedbackLog, std::vector<int32_t>{36});
  // Taking them back forgets the granted spell and the cast spell's effects.
  auto* e = new CActiveEffect();
  // The effect is planted by hand with the spell as its source, since removal finds a cast spell's
  // effects by that name.
  e->m_sourceRes = CResRef("C6SELF");
  c->TimedEffectList().AddTail(e);
  c->RemoveClassAbilities(1, -1);
  EXPECT_EQ(c->FindKnownWizardSpellIndex(CResRef("C6GRANT"), 1), -1);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 0);
}

TEST(CreatureClassAbilities, TheMonkFistFollowsTheLevel) {
  StateWorld w;
  w.Table(RuleTable::MONKFIST, NumberTable(0, {"FIST"}, [](int, int) { return 0; }));
  std::string fists = "2DA V1.0\n****\n FIST\n";
  for (int l = 1; l <= 20; ++l) fists += std::to_string(l) + " C6FIST" + std::to_string(l) + "\n";
  w.Table(RuleTable::MONKFIST, fists);
  // The missile modifier is -3 at level 9 and still 0 at level 2.
  for (auto [level, missileAc] : {std::pair{9, -3}, {2, 0}}) {
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Class = 20;
    c->m_derivedStats.SetClassLevel(20, 20, uint16_t(level));
    c->UpdateMonkFist();
    // The raw field is unsigned, so without the cast -3 would read as 65533.
    EXPECT_EQ(int16_t(c->m_baseStats.U16(0x4C)), missileAc) << level;
    EXPECT_EQ(c->m_baseStats.U8(F::kAttacks), 1);
    // Stops here if the slot is empty, because the next line dereferences it.
    ASSERT_TRUE(c->m_equipment[CGameSprite::kSlotFist]);
    EXPECT_EQ(c->m_equipment[CGameSprite::kSlotFist]->GetItemName(), CResRef(("C6FIST" + std::to_string(level)).c_str()));
  }
}

}  // namespace
}  // namespace vortan::testing
