// The rule object's construction: every member by name, the kit ability tables and the values copied at build.
#include <gtest/gtest.h>

#include <string>

#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"

namespace {

using namespace vortan::testing;

// Builds the rule object from attached tables and checks what its constructor left in it. In this
// test each generated resource carries its own name, as default value or as only line, so a member
// bound to the wrong resource answers the wrong name. The other tests attach hand-written tables
// and look at the derived kit tables and copied numbers. Tables have to be attached first, since
// later ones would not reach an object already built.
TEST(GameRulesBuild, EveryMemberLoadsItsOwnResource) {
  RulesResources res;
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"rules-full", dir / "full", "--defaults", "names"}), 0);
  AttachFolder(dir.path() / "full");
  CGameRules rules;
  for (int i = 0; i < CGameRules::kTableCount; ++i) {
    const char* name = CGameRules::TableName(RuleTable(i));
    EXPECT_EQ(std::string(rules.Table(RuleTable(i)).m_default), name) << "table " << i;
  }
  for (int i = 0; i < CGameRules::kIdsCount; ++i) {
    const CIdsList& ids = rules.Ids(RuleIds(i));
    // Asserted rather than expected, because the next line reads entry 0.
    ASSERT_EQ(ids.GetEntries().size(), 1u) << CGameRules::IdsName(RuleIds(i));
    EXPECT_EQ(std::string(ids.GetEntries()[0]->m_line), CGameRules::IdsName(RuleIds(i)));
  }
  // The direct index exists for exactly the three lists looked up by number.
  EXPECT_TRUE(rules.Ids(RuleIds::Instant).IsIndexed());
  EXPECT_TRUE(rules.Ids(RuleIds::ACTSLEEP).IsIndexed());
  EXPECT_TRUE(rules.Ids(RuleIds::CHASE).IsIndexed());
  EXPECT_FALSE(rules.Ids(RuleIds::STATS).IsIndexed());
  EXPECT_FALSE(rules.Ids(RuleIds::VEFProj).IsIndexed());
}

// Row 0 of the kit list gives no table and row r fills slot r - 1, so 2 rows make 1 table. With
// 300 rows 299 would qualify, but the slots end at 256.
TEST(GameRulesBuild, KitAbilityTablesFromKitList) {
  RulesResources res;
  struct Case {
    int rows;
    int tables;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {300, 256}};
  for (const Case& c : cases) {
    std::string rows;
    for (int r = 0; r < c.rows; ++r) rows += std::to_string(r) + " K a b c KITAB" + std::to_string(r % 3) + "\n";
    Attach2DA("KitList", "*", "A B C D ABIL", rows);
    // Only KITAB1 exists. The 300-row case still counts all 256 slots as filled, so a kit table
    // whose resource is missing is an object too, not null.
    Attach2DA("KITAB1", "ONE", "V");
    CGameRules rules;
    int built = 0;
    // The comparison adds 1 for each filled slot.
    for (int s = 0; s < CGameRules::kKitTableSlots; ++s) built += rules.GetKitAbilityTable(s) != nullptr;
    EXPECT_EQ(built, c.tables) << c.rows << " rows";
    if (c.rows >= 2) {
      // Row 1 names "KITAB" + 1 % 3, that is KITAB1, whose default value is "ONE".
      EXPECT_EQ(std::string(rules.GetKitAbilityTable(0)->m_default), "ONE");  // row 1's table
    }
  }
  // A kit list narrower than five columns still gives each row a table, bound to its default value.
  Attach2DA("KitList", "KITAB1", "A", "0 x\n1 y\n");
  CGameRules narrow;
  ASSERT_NE(narrow.GetKitAbilityTable(0), nullptr);
  // The missing fifth column reads as the list's default value, "KITAB1", and that name is then
  // loaded.
  EXPECT_EQ(std::string(narrow.GetKitAbilityTable(0)->m_default), "ONE");
}

TEST(GameRulesBuild, CopiedValues) {
  RulesResources res;
  Attach2DA("SMTABLES", "*", "TABLE", "0 SUMA\n1 SUMB\n");
  Attach2DA("SUMA", "A", "V");
  Attach2DA("SUMB", "B", "V");
  // Rows 1 and 2 are refused and leave 0 in both arrays, though row 1 differs from the accepted
  // row 0 only in its count, 5 against 4. Row 3 is still read after them.
  Attach2DA("SPEECH", "0", "FIRST COUNT", "0 70 4\n1 70 5\n2 -1 3\n3 10 2\n");
  Attach2DA("CONCENTR", "0", "V", "0 3\n");
  Attach2DA("PPBEHAVE", "7", "V", "0 1\n1 x\n");
  Attach2DA("DMGTYPES", "*", "EFF V1 V2 N", "0 EFFA VISA1 VISA2 12\n1 EFFB VISB1 VISB2 -4\n");
  Attach2DA("SAVENAME", "*", "V", "0 a\n1 b\n2 c\n3 d\n4 e\n5 f\n6 g\n7 h\n8 i\n");
  CGameRules rules;
  ASSERT_EQ(rules.GetSummonTableCount(), 2);
  EXPECT_EQ(std::string(rules.GetSummonTable(1).m_default), "B");
  // Addresses are compared, so the fallback must be the very MONSUM01 table and not an equal copy.
  EXPECT_EQ(&rules.GetSummonTable(2), &rules.Table(RuleTable::MONSUM01));  // index equal to the count
  EXPECT_EQ(&rules.GetSummonTable(-1), &rules.Table(RuleTable::MONSUM01));
  const int32_t first[] = {70, 0, 0, 10}, count[] = {4, 0, 0, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rules.m_speechFirst[i], first[i]) << i;
    EXPECT_EQ(rules.m_speechCount[i], count[i]) << i;
  }
  // A slot far beyond the four rows holds 0 and no leftover value.
  EXPECT_EQ(rules.m_speechFirst[49], 0);
  EXPECT_EQ(rules.m_nConcentration, 3);
  EXPECT_EQ(rules.m_nPPBehave[0], 1);
  EXPECT_EQ(rules.m_nPPBehave[1], 0);  // no number
  EXPECT_EQ(rules.m_nPPBehave[2], 7);  // beyond the rows: the default value
  EXPECT_TRUE(rules.m_damageEffect[1] == "EFFB");
  EXPECT_TRUE(rules.m_damageVisual2[0] == "VISA2");
  EXPECT_EQ(rules.m_damageValue[1], -4);
  // DMGTYPES has two rows, so slot 2 stays an empty name.
  EXPECT_FALSE(rules.m_damageEffect[2].IsValid());
  // The count is read through a free function, not from the object; it follows the nine rows
  // attached above.
  EXPECT_EQ(vortan::GetSaveNameCount(), 9);
}

}  // namespace
